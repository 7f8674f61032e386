/*
 * Edits one line of text from code or from the keyboard. Key events arrive through OnKey, which
 * passes them on to Type, Backspace or Blur, and incoming text goes through Filter before it is
 * stored. An edit updates text_, then calls Show, then raises OnValueChanged, so handlers find the
 * child widgets already up to date.
 */
#include "engine/ui/InputField.h"

#include "engine/Engine.h"
#include "platform/text/Utf8.h"

namespace engine::ui {
namespace {
// One field at a time takes the keyboard; a handle so a destroyed field lets go.
Handle<InputField> g_focused;
}  // namespace

InputField* InputField::FocusedField() { return g_focused.Get(); }

void InputField::Awake() {
    Selectable::Awake();
    if (!text_component_) {
        // The first Text below the field that is not the placeholder shows the value.
        for (std::size_t i = 0; i < Owner().ChildCount(); ++i)
            if (auto* t = Owner().Child(i)->GetComponent<Text>(); t && t != placeholder_.Get()) {
                text_component_ = Handle<Text>(t);
                break;
            }
    }
    Show();
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    // Each enabled field listens to the keys, focused or not; OnKey drops what is not meant for
    // it.
    keys_ = GetEngine().GetInput().OnKey.Add([this](const KeyEvent& key) { OnKey(key); }, *this);
}

void InputField::OnDisable() {
    keys_.Disconnect();
    // Ending the edit here frees the keyboard focus and still delivers OnEndEdit to code waiting
    // for it.
    if (IsFocused()) Blur();
    Selectable::OnDisable();
}

std::string InputField::Filter(std::string_view text) const {
    // The new text is judged as a continuation of text_, since both the limit and the minus sign
    // depend on what is already there.
    std::u32string have = platform::text::DecodeUtf8(text_);
    std::u32string out;
    for (char32_t cp : platform::text::DecodeUtf8(text)) {
        if (cp < 0x20 || cp == 0x7F) continue;  // one line: no newlines, tabs or controls
        // A minus counts only as the very first character: typing "5-3" into an empty integer
        // field leaves "53".
        if (type_ == ContentType::Integer && !(cp >= U'0' && cp <= U'9') && !(cp == U'-' && have.empty() && out.empty()))
            continue;
        // With a limit of 5 and 3 characters present, two more are taken and the rest is dropped.
        if (limit_ > 0 && have.size() + out.size() >= limit_) break;
        out.push_back(cp);
    }
    return platform::text::EncodeUtf8(out);
}

void InputField::SetValue(std::string text) {
    const std::string old = std::move(text_);
    // Filter counts text_ towards the limit, so the old value must be gone before the replacement
    // is filtered. The explicit clear is needed because a moved-from string has no guaranteed
    // content.
    text_.clear();
    text_ = Filter(text);
    Show();
    if (text_ != old) OnValueChanged(text_);
}

void InputField::Type(std::string_view text) {
    const std::string add = Filter(text);
    if (add.empty()) return;
    text_ += add;
    Show();
    OnValueChanged(text_);
}

void InputField::Backspace() {
    if (text_.empty()) return;
    std::u32string cps = platform::text::DecodeUtf8(text_);
    // Removing a code point instead of a byte keeps the UTF-8 valid when the last letter takes
    // several bytes.
    cps.pop_back();
    text_ = platform::text::EncodeUtf8(cps);
    Show();
    OnValueChanged(text_);
}

void InputField::SetCharacterLimit(std::size_t limit) {
    limit_ = limit;
    if (limit_ > 0) {
        std::u32string cps = platform::text::DecodeUtf8(text_);
        if (cps.size() > limit_) {
            cps.resize(limit_);
            text_ = platform::text::EncodeUtf8(cps);
            Show();
            OnValueChanged(text_);
        }
    }
}

void InputField::SetTextComponent(Text* text) {
    text_component_ = Handle<Text>(text);
    Show();
}

void InputField::SetPlaceholder(Text* placeholder) {
    placeholder_ = Handle<Text>(placeholder);
    Show();
}

void InputField::Show() {
    if (auto* t = text_component_.Get()) t->SetText(text_);
    if (auto* p = placeholder_.Get()) p->Owner().SetActive(text_.empty());
}

bool InputField::IsFocused() const { return g_focused.Get() == this; }

void InputField::Focus() {
    if (IsFocused() || !IsInteractable()) return;
    // The previous field's OnEndEdit runs before this one takes the focus.
    if (auto* other = g_focused.Get()) other->Blur();
    g_focused = Handle<InputField>(this);
    RefreshLook();
}

void InputField::Blur() {
    if (!IsFocused()) return;
    // Focus is released before the event, so a handler that calls Blur again returns early and
    // does not raise OnEndEdit twice.
    g_focused.Reset();
    RefreshLook();
    OnEndEdit(text_);
}

void InputField::OnKey(const KeyEvent& key) {
    if (!IsFocused() || !key.down) return;
    switch (key.key) {
        case Key::Character: Type(key.text); break;
        case Key::Backspace: Backspace(); break;
        case Key::Enter: Blur(); break;
        default: break;
    }
}

Color InputField::LookTint() const {
    if (IsFocused() && Interactable()) return style::kFocusedTint;
    return Selectable::LookTint();
}

std::optional<platform::Json> InputField::Field(std::string_view name) const {
    if (name == "text" || name == "value") return platform::Json(text_);
    if (name == "focused") return platform::Json(IsFocused());
    return Selectable::Field(name);
}

}  // namespace engine::ui
