/*
 * Checks that a text widget keeps the string it was given apart from the shaped form it shows, and
 * that wrapping splits logical words first and shapes each line by itself. The first test reads
 * the shaped form directly; the second paints, then reads the lines.
 */
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "platform/text/ArabicShaper.h"
#include "UiFixture.h"

namespace uitest {
namespace {

using platform::text::ArabicShaper;

TEST_F(UiFixture, TextKeepsLogicalAndShowsShaped) {
    auto& o = At("q", 0, 0, 540, 100);
    auto& t = o.AddComponent<Text>("ما عاصمة مصر؟");
    EXPECT_EQ(t.Logical(), "ما عاصمة مصر؟");
    EXPECT_EQ(t.Shaped(), ArabicShaper::Shape("ما عاصمة مصر؟"));
    EXPECT_NE(t.Shaped(), t.Logical());
    EXPECT_EQ(t.EffectiveAlignment(), HAlign::Right);

    // A Latin player name stays as it is and reads from the left.
    t.SetText("Player 42.");
    EXPECT_EQ(t.Shaped(), "Player 42.");
    EXPECT_EQ(t.EffectiveAlignment(), HAlign::Left);

    // Options reach the shaper: Eastern digits.
    platform::text::ShapeOptions eastern;
    eastern.easternDigits = true;
    t.SetText("لديك 25").SetShapeOptions(eastern);
    EXPECT_EQ(t.Shaped(), ArabicShaper::Shape("لديك 25", eastern));
    EXPECT_NE(t.Shaped().find("\u0662"), std::string::npos);

    // The Eastern digits option is still set, but with shaping off it has no effect.
    t.SetShaping(Shaping::Never);
    EXPECT_EQ(t.Shaped(), "لديك 25");
}

TEST_F(UiFixture, WrappingBreaksLogicalWordsThenShapesEachLine) {
    auto& o = At("q", 0, 0, 100, 300);  // 10 code points a line with the recording painter
    auto& t = o.AddComponent<Text>("one two three four\nfive");
    t.SetWrap(true);
    Frame();
    RecordingPainter p;
    ui.Paint(p);
    ASSERT_EQ(p.calls.size(), 1u);
    // Ten code points fit: "one two" takes 7, adding "three" would make 13, and "three four" fills
    // its line exactly.
    EXPECT_EQ(p.calls[0].what, "text:one two|three four|five");
    EXPECT_EQ(t.Shaped(), "one two\nthree four\nfive");

    // Two words of 4 letters and a space take 9; a third word would make 14.
    t.SetText("كلمة كلمة كلمة");
    ui.Paint(p);
    EXPECT_EQ(t.DisplayLines().size(), 2u);
    EXPECT_EQ(t.DisplayLines()[0], ArabicShaper::Shape("كلمة كلمة"));
    EXPECT_EQ(t.DisplayLines()[1], ArabicShaper::Shape("كلمة"));
}

}  // namespace
}  // namespace uitest
