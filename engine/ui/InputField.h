#pragma once
// A one-line text entry. A tap focuses it; while focused, typed text (keyboard text
// input, Arabic included) is appended, Backspace removes the last character and Enter
// ends the edit. Its Text child shows the logical text shaped like any other text.
#include <cstddef>
#include <string>

#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Input.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine::ui {

enum class ContentType { Standard, Integer };

class InputField : public Selectable {
public:
    const std::string& Value() const { return text_; }
    // Replaces the text (cut to the limit and the content type); OnValueChanged runs on a change.
    void SetValue(std::string text);
    // Types text at the end as a keyboard would, keeping only what the field accepts.
    void Type(std::string_view text);
    void Backspace();
    // Characters (code points); 0 means no limit.
    void SetCharacterLimit(std::size_t limit);
    void SetContentType(ContentType type) { type_ = type; }
    void SetTextComponent(Text* text);
    void SetPlaceholder(Text* placeholder);
    Text* TextComponent() const { return text_component_.Get(); }

    bool IsFocused() const;
    void Focus();
    // Ends the edit: OnEndEdit runs when the field was focused.
    void Blur();
    // The field taking keyboard text now, if any (the front end starts text input for it).
    static InputField* FocusedField();

    Event<const std::string&> OnValueChanged;
    Event<const std::string&> OnEndEdit;

    void OnPointerClick() override {
        if (IsInteractable()) Focus();
    }
    std::optional<platform::Json> Field(std::string_view name) const override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    Color LookTint() const override;

private:
    std::string Filter(std::string_view text) const;
    void Show();
    void OnKey(const KeyEvent& key);

    std::string text_;
    std::size_t limit_ = 0;
    ContentType type_ = ContentType::Standard;
    Handle<Text> text_component_;
    Handle<Text> placeholder_;
    ScopedConnection keys_;
};

}  // namespace engine::ui
