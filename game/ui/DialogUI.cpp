/*
 * Carries a dialog through one use: Reset empties it, SetText, SetTitleText and AddChildWidget
 * fill it, Show opens it and Hide deactivates its object. Widgets are borrowed: AddChildWidget
 * notes where each came from, and the next Reset, not Hide, sends it back. Handles are resolved at
 * the moment of use, so a part that is gone is skipped.
 */
#include "game/ui/DialogUI.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/ButtonRole.h"
#include "game/ui/DialogsUI.h"
#include "game/ui/DisplayText.h"
#include "game/ui/Widgets.h"

void DialogUI::ShapeLike(engine::ui::Text& text) {
    platform::text::ShapeOptions options;
    options.keepVowelMarks = true;
    options.easternDigits = false;
    text.SetShaping(engine::ui::Shaping::Always).SetShapeOptions(options);
}

void DialogUI::Reset() {
    if (auto* body = BodyText.Get()) body->SetText({});
    if (auto* title = TitleText.Get()) title->SetText({});
    if (auto* container = Children.Get()) {
        // Copied first: moving a widget out changes the container's child list.
        std::vector<engine::GameObject*> lent;
        for (std::size_t i = 0; i < container->ChildCount(); ++i) lent.push_back(container->Child(i));
        for (engine::GameObject* widget : lent) {
            auto entry = std::find_if(ChildrenToParentsLU.begin(), ChildrenToParentsLU.end(),
                                      [widget](auto& e) { return e.first.Get() == widget; });
            engine::GameObject* parent = entry != ChildrenToParentsLU.end() ? entry->second.Get() : nullptr;
            // A widget with no noted parent, or whose parent is gone, being destroyed or refuses
            // it, is detached instead, so it does not stay in the container.
            if (!parent || parent->IsDestroying() || !widget->SetParent(parent)) widget->SetParent(nullptr);
            widget->SetActive(false);
        }
    }
    // Cleared even when the container is gone, so no entry outlives the use it was made for.
    ChildrenToParentsLU.clear();
}

void DialogUI::DressButton(engine::ui::Button* button, std::string_view caption) {
    if (!button) return;
    if (auto* text = Widgets::Caption(button->Owner())) text->SetText(std::string(caption));
    // The colour follows from the caption's text, so rewording a caption can change the button's
    // colour.
    if (auto* image = button->GetComponent<engine::ui::Image>())
        image->SetColor(ButtonRoles::ColorOf(ButtonRoles::Of(caption)));
}

void DialogUI::Show() {
    // Only an empty title is replaced: one set between Reset and Show survives.
    if (auto* title = TitleText.Get(); title && title->Logical().empty()) title->SetText(std::string(DefaultTitle()));
    Owner().SetActive(true);
    if (auto* a = Animation.Get()) a->Play("DialogsFadeIn");
    if (auto* f = ForeGroundAnimation.Get()) f->Play("Bounce");
    if (auto* service = DialogsUI::Instance.Get()) service->PlayClip();
}

DialogUI& DialogUI::SetText(std::string_view text, int charsPerLine) {
    // With charsPerLine 25 and no newline in the text, the 26th character is the first that can
    // end a line.
    if (auto* body = BodyText.Get()) body->SetText(DisplayText::SplitIntoLines(text, charsPerLine));
    return *this;
}

void DialogUI::SetTitleText(std::string_view title) {
    if (auto* t = TitleText.Get()) t->SetText(std::string(title));
}

void DialogUI::AddChildWidget(engine::GameObject& widget) {
    auto* container = Children.Get();
    if (!container) return;
    // Lent twice: the owner is the one from the first time, not the dialog itself.
    if (widget.Parent() != container)
        ChildrenToParentsLU.emplace_back(widget.GetHandle(), engine::Handle<engine::GameObject>(widget.Parent()));
    widget.SetParent(container);
    if (auto* rt = widget.GetComponent<engine::ui::RectTransform>()) {
        rt->SetAnchoredPosition({0, 0});
        // Only x is zeroed; y is read back and kept.
        rt->SetOffsetMin({0, rt->OffsetMin().y});
        rt->SetOffsetMax({0, rt->OffsetMax().y});
    }
    widget.SetActive(true);
}

void DialogUI::Hide() { Owner().SetActive(false); }

bool DialogUI::IsShown() const { return Owner().ActiveSelf(); }
