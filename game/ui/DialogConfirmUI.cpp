/*
 * Fills the shared dialog's two buttons for one question at a time. The setters collect captions
 * and click handlers, Show puts the captions on the buttons, and Reset returns both to their
 * defaults for the next use.
 */
#include "game/ui/DialogConfirmUI.h"

DialogConfirmUI& DialogConfirmUI::SetTitle(std::string_view title) {
    SetTitleText(title);
    return *this;
}

DialogConfirmUI& DialogConfirmUI::SetText(std::string_view text, int charsPerLine) {
    DialogUI::SetText(text, charsPerLine);
    return *this;
}

DialogConfirmUI& DialogConfirmUI::SetGreenButtonText(std::string_view caption) {
    // Only stored here; the button gets it in Show.
    GreenButtonText = std::string(caption);
    return *this;
}

DialogConfirmUI& DialogConfirmUI::SetRedButtonText(std::string_view caption) {
    RedButtonText = std::string(caption);
    return *this;
}

DialogConfirmUI& DialogConfirmUI::GreenButtonOnClick(std::function<void()> handler) {
    // Without a button the handler is dropped silently.
    if (auto* b = GreenButton.Get()) b->OnClick.Add(std::move(handler), *this);
    return *this;
}

DialogConfirmUI& DialogConfirmUI::RedButtonOnClick(std::function<void()> handler) {
    if (auto* b = RedButton.Get()) b->OnClick.Add(std::move(handler), *this);
    return *this;
}

DialogConfirmUI& DialogConfirmUI::AddChild(engine::GameObject& widget) {
    AddChildWidget(widget);
    return *this;
}

void DialogConfirmUI::Reset() {
    DialogUI::Reset();
    GreenButtonText = std::string(DefaultGreenCaption);
    RedButtonText = std::string(DefaultRedCaption);
    for (auto* b : {GreenButton.Get(), RedButton.Get()}) {
        if (!b) continue;
        // Clearing removes the previous question's handlers along with the hiding one, which
        // therefore goes back in first.
        b->OnClick.Clear();
        b->OnClick.Add([this] { Hide(); }, *this);
        b->SetInteractable(true);
    }
}

void DialogConfirmUI::Show() {
    // Captions go on before the base class shows the dialog.
    DressButton(GreenButton.Get(), GreenButtonText);
    DressButton(RedButton.Get(), RedButtonText);
    DialogUI::Show();
}
