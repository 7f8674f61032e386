/*
 * Keeps one caption and a growing list of click handlers for a single button, dressed in Show and
 * restored in Reset.
 */
#include "game/ui/DialogInfoUI.h"

DialogInfoUI& DialogInfoUI::SetTitle(std::string_view title) {
    SetTitleText(title);
    return *this;
}

DialogInfoUI& DialogInfoUI::SetText(std::string_view text, int charsPerLine) {
    DialogUI::SetText(text, charsPerLine);
    return *this;
}

DialogInfoUI& DialogInfoUI::SetButtonText(std::string_view caption) {
    buttonText = std::string(caption);
    return *this;
}

DialogInfoUI& DialogInfoUI::ButtonOnClick(std::function<void()> handler) {
    if (auto* b = Button.Get()) b->OnClick.Add(std::move(handler), *this);
    return *this;
}

DialogInfoUI& DialogInfoUI::AddChild(engine::GameObject& widget) {
    AddChildWidget(widget);
    return *this;
}

void DialogInfoUI::Reset() {
    DialogUI::Reset();
    buttonText = std::string(DefaultCaption);
    if (auto* b = Button.Get()) {
        // Without this, an earlier message's handlers would run again; hiding is then added back
        // ahead of any new ones.
        b->OnClick.Clear();
        b->OnClick.Add([this] { Hide(); }, *this);
        // Undoes a disabling left from the last use.
        b->SetInteractable(true);
    }
}

void DialogInfoUI::Show() {
    DressButton(Button.Get(), buttonText);
    DialogUI::Show();
}
