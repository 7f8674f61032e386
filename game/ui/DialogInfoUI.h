#pragma once
// The information dialog: a message with one button. Fetch it from DialogsUI (which
// resets it), chain the setters, then Show.
#include <functional>
#include <string>
#include <string_view>

#include "engine/ui/Button.h"
#include "game/ui/DialogUI.h"

class DialogInfoUI : public DialogUI {
public:
    static constexpr std::string_view DefaultCaption = "حسناً";

    engine::Handle<engine::ui::Button> Button;
    std::string buttonText;

    DialogInfoUI& SetTitle(std::string_view title);
    DialogInfoUI& SetText(std::string_view text) { return SetText(text, DefaultCharsPerLine); }
    DialogInfoUI& SetText(std::string_view text, int charsPerLine) override;
    DialogInfoUI& SetButtonText(std::string_view caption);
    // Runs after the handler that hides the dialog; handlers pile up until the next reset.
    DialogInfoUI& ButtonOnClick(std::function<void()> handler);
    DialogInfoUI& AddChild(engine::GameObject& widget);

    void Reset() override;
    void Show() override;

protected:
    std::string_view DefaultTitle() const override { return "تنبيه"; }
};
