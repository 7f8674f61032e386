#pragma once
// Base of the two persistent dialogs: title and body texts, a container that widgets
// are lent to while the dialog is open (and returned from at the next reset), and the
// dialog's two animation players.
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/ClipPlayer.h"
#include "engine/ui/Text.h"

class DialogUI : public engine::Component {
public:
    // Characters per line of a dialog's body text.
    static constexpr int DefaultCharsPerLine = 25;

    engine::Handle<engine::ui::Text> BodyText;
    engine::Handle<engine::ui::Text> TitleText;
    engine::Handle<engine::GameObject> Children;
    engine::Handle<engine::ui::ClipPlayer> Animation;
    engine::Handle<engine::ui::ClipPlayer> ForeGroundAnimation;
    // Every widget moved into Children and the parent it came from (empty: it had none).
    std::vector<std::pair<engine::Handle<engine::GameObject>, engine::Handle<engine::GameObject>>> ChildrenToParentsLU;

    virtual void Reset();
    virtual void Show();
    virtual DialogUI& SetText(std::string_view text, int charsPerLine);

    void Hide();
    bool IsShown() const;

    // Shaping of dialog texts: Arabic joined, vowel marks kept, Western digits.
    static void ShapeLike(engine::ui::Text& text);

protected:
    // The title shown when the caller gave none.
    virtual std::string_view DefaultTitle() const = 0;
    // Writes a button's caption and gives the button the colour of what it does.
    static void DressButton(engine::ui::Button* button, std::string_view caption);
    void SetTitleText(std::string_view title);
    void AddChildWidget(engine::GameObject& widget);
};
