// The player's text choices as every text applies them when drawn (larger text where its
// place has room, Eastern Arabic digits), texts growing and shrinking with a zooming
// parent, a panel clipping what it holds, and a greyed-out button that answers a tap.
#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/Text.h"

namespace uitest {
namespace {

// Measures a code point at half the font size and remembers each text's drawn size.
class SizedPainter : public RecordingPainter {
public:
    std::vector<std::pair<std::string, int>> drawn;
    void DrawText(std::span<const std::string> lines, const RectF& r, const TextLook& look) override {
        std::string joined;
        for (auto& l : lines) joined += (joined.empty() ? "" : "|") + l;
        drawn.emplace_back(joined, look.size);
        RecordingPainter::DrawText(lines, r, look);
    }
    float MeasureLine(std::string_view line, int size, bool) override {
        float n = 0;
        for (unsigned char c : line)
            if ((c & 0xC0) != 0x80) n += static_cast<float>(size) / 2;
        return n;
    }
    float LineHeight(int size, float spacing) override { return static_cast<float>(size) * 1.6f * spacing; }
    void PushClip(const RectF& r) override {
        ++pushes;
        RecordingPainter::PushClip(r);
    }
    int pushes = 0;
};

class TextChoices : public UiFixture {
protected:
    Text& Label(const std::string& name, const std::string& text, float w, float h) {
        auto& o = At(name, 10, 10 + 100 * static_cast<float>(count++), w, h);
        return o.AddComponent<Text>(text, 20);
    }
    SizedPainter painter;
    int count = 0;
};

TEST_F(TextChoices, LargerTextGrowsOnlyWhereItFitsAndDigitsTurnEastern) {
    auto& roomy = Label("Roomy", "abcd", 400, 80);
    auto& tight = Label("Tight", "abcdefghij", 105, 40);  // 10 letters at 10 px fill it already
    auto& counter = Label("Counter", "1250", 200, 60);
    auto& latin = Label("Latin", "Level 3", 200, 60);
    Frame();
    engine.GetServices().Get<TextPreferences>() = {true, 1.2f};
    ui.Paint(painter);
    EXPECT_EQ(roomy.DrawnSize(), 24);
    EXPECT_EQ(tight.DrawnSize(), 20) << "no room: the text keeps its own size";
    EXPECT_EQ(counter.DisplayLines().front(), "\u0661\u0662\u0665\u0660");
    EXPECT_EQ(latin.DisplayLines().front(), "Level 3") << "a Latin text keeps its digits";

    // Switched off again, everything is as built.
    engine.GetServices().Get<TextPreferences>() = {};
    ui.Paint(painter);
    EXPECT_EQ(roomy.DrawnSize(), 20);
    EXPECT_EQ(counter.DisplayLines().front(), "1250");
}

TEST_F(TextChoices, TextsZoomWithTheirParentAndAMaskClipsThem) {
    auto& panel = At("Panel", 0, 0, 400, 400);
    panel.AddComponent<RectMask>();
    auto& child = At("Child", 0, 0, 400, 100, &panel);
    auto& text = child.AddComponent<Text>("abc", 20);
    Frame();
    panel.GetComponent<RectTransform>()->SetLocalScale({0.5f, 0.5f});
    painter.drawn.clear();
    ui.Paint(painter);
    ASSERT_FALSE(painter.drawn.empty());
    EXPECT_EQ(painter.drawn.back().second, 10) << "half the parent, half the letters";
    EXPECT_EQ(text.DrawnSize(), 20);
    EXPECT_GT(painter.pushes, 0) << "the panel clips what it holds";
    EXPECT_EQ(painter.clipDepth, 0) << "every clip pushed is popped";
}

TEST_F(TextChoices, AGreyedOutButtonAnswersATapWithItsOwnEvent) {
    auto& o = At("Gift", 100, 100, 200, 80);
    o.AddComponent<Image>();
    auto& button = o.AddComponent<Button>();
    int clicks = 0, refused = 0;
    engine::ScopedConnection a = button.OnClick.Add([&] { ++clicks; });
    engine::ScopedConnection b = button.OnDisabledClick.Add([&] { ++refused; });
    Frame();
    button.SetInteractable(false);
    Tap({150, 140});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(refused, 1);
    button.SetInteractable(true);
    Tap({150, 140});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(refused, 1);
    Tap({450, 600});  // beside it
    EXPECT_EQ(clicks + refused, 2);
}

}  // namespace
}  // namespace uitest
