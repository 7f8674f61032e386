/*
 * Drives an input field with simulated taps and keys and checks its value, its focus and the
 * reports of a finished edit. The fixture builds the field with a placeholder and a text component
 * and collects what OnEndEdit sends. Tests either go through Tap and Key, which need focus, or
 * call Type on the field directly.
 */
#include <gtest/gtest.h>

#include "support/Subscriptions.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "UiFixture.h"

namespace uitest {
namespace {

class Typing : public UiFixture {
protected:
    testutil::Subscriptions subs;
    void SetUp() override {
        auto& o = At("name", 20, 100, 500, 80);
        o.AddComponent<Image>(style::kInputBack);
        auto& placeholder = At("placeholder", 0, 0, 500, 80, &o);
        auto& ph = placeholder.AddComponent<Text>("اكتب اسمك");
        auto& shown = At("shown", 0, 0, 500, 80, &o);
        text = &shown.AddComponent<Text>();
        field = &o.AddComponent<InputField>();
        field->SetPlaceholder(&ph);
        field->SetTextComponent(text);
        subs += field->OnEndEdit.Add([this](const std::string& v) { ended.push_back(v); });
        Frame();
    }
    // Feeds one key press and runs a frame, so its effect is visible when this returns.
    void Key(engine::Key k, std::string typed = {}) {
        engine.GetInput().FeedKey({k, true, std::move(typed)});
        Frame();
    }
    InputField* field = nullptr;
    Text* text = nullptr;
    std::vector<std::string> ended;
};

TEST_F(Typing, TapFocusesThenTextAndBackspaceEditTheLogicalValue) {
    Key(engine::Key::Character, "x");  // not focused yet: ignored
    EXPECT_EQ(field->Value(), "");
    Tap({100, 140});
    ASSERT_TRUE(field->IsFocused());
    EXPECT_EQ(InputField::FocusedField(), field);
    Key(engine::Key::Character, "سل");
    Key(engine::Key::Character, "ام");
    Key(engine::Key::Backspace);  // one character, not one byte
    // Each of these letters takes two bytes in UTF-8, so removing a single byte would leave a
    // broken string.
    EXPECT_EQ(field->Value(), "سلا");
    EXPECT_EQ(text->Logical(), "سلا");
    EXPECT_NE(text->Shaped(), text->Logical());
    EXPECT_FALSE(field->Owner().Find("placeholder")->ActiveSelf());
    Key(engine::Key::Enter);
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"سلا"}));
}

TEST_F(Typing, TappingElsewhereEndsTheEdit) {
    Tap({100, 140});
    Key(engine::Key::Character, "a");
    // The field covers rows 100 to 179, so this tap lands well below it.
    Tap({270, 800});
    EXPECT_EQ(InputField::FocusedField(), nullptr);
    EXPECT_EQ(ended, (std::vector<std::string>{"a"}));
}

TEST_F(Typing, LimitAndContentTypeFilterWhatIsTyped) {
    field->SetCharacterLimit(4);
    field->Type("ab\ncdef");
    // The line break is dropped and does not use up any of the four places.
    EXPECT_EQ(field->Value(), "abcd");
    field->SetValue("");
    field->SetContentType(ContentType::Integer);
    field->Type("-1a2-3");
    // The letter is dropped, and a minus is accepted only at the start.
    EXPECT_EQ(field->Value(), "-123");
    field->SetCharacterLimit(2);
    // A lower limit also cuts the value already there.
    EXPECT_EQ(field->Value(), "-1");
    EXPECT_TRUE(field->Owner().Find("placeholder") && !field->Owner().Find("placeholder")->ActiveSelf());
}

TEST_F(Typing, NotInteractableFieldTakesNoFocus) {
    field->SetInteractable(false);
    Tap({100, 140});
    EXPECT_FALSE(field->IsFocused());
}

}  // namespace
}  // namespace uitest
