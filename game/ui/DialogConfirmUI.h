#pragma once
// The confirmation dialog: a question with a green (accept) and a red (decline)
// button. Fetch it from DialogsUI (which resets it), chain the setters, then Show.
#include <functional>
#include <string>
#include <string_view>

#include "engine/ui/Button.h"
#include "game/ui/DialogUI.h"

class DialogConfirmUI : public DialogUI {
public:
    static constexpr std::string_view DefaultGreenCaption = "حسناً";
    static constexpr std::string_view DefaultRedCaption = "إلغاء";

    engine::Handle<engine::ui::Button> GreenButton;
    std::string GreenButtonText;
    engine::Handle<engine::ui::Button> RedButton;
    std::string RedButtonText;

    DialogConfirmUI& SetTitle(std::string_view title);
    DialogConfirmUI& SetText(std::string_view text) { return SetText(text, DefaultCharsPerLine); }
    DialogConfirmUI& SetText(std::string_view text, int charsPerLine) override;
    DialogConfirmUI& SetGreenButtonText(std::string_view caption);
    DialogConfirmUI& SetRedButtonText(std::string_view caption);
    // Both run after the handler that hides the dialog, until the next reset.
    DialogConfirmUI& GreenButtonOnClick(std::function<void()> handler);
    DialogConfirmUI& RedButtonOnClick(std::function<void()> handler);
    DialogConfirmUI& AddChild(engine::GameObject& widget);

    void Reset() override;
    void Show() override;

protected:
    std::string_view DefaultTitle() const override { return "تأكيد"; }
};
