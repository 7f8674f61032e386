// Dialogs drawn as the player sees them, at phone size and in a wide window: the panel
// takes the size of what it holds, within the screen, and no text of an open dialog lies
// outside its panel or over another text. Rectangles come from the automation driver's
// tree, as a tester driving the real game would read them.
#include <filesystem>

#include "engine/sdl/FrontEnd.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollView.h"
#include "game/ui/ButtonRole.h"
#include "game/ui/DialogLayout.h"
#include "game/ui/FrameFixture.h"
#include "game/ui/Palette.h"
#include "game/ui/Widgets.h"
#include "support/LayoutCheck.h"

namespace {

using testsupport::Box;
using testsupport::LayoutProbe;

using testsupport::ScreenSize;

class DialogFit : public FrameFixture, public testing::WithParamInterface<ScreenSize> {
protected:
    std::unique_ptr<engine::sdl::FrontEnd> fe;
    std::unique_ptr<LayoutProbe> probe;

    engine::Engine& OpenEngine() override {
        engine::sdl::FrontEndOptions options;
        options.headless = true;
        options.manualClock = true;
        options.seed = 1;
        options.width = GetParam().w;
        options.height = GetParam().h;
        auto open = engine::sdl::FrontEnd::Open(options);
        if (!open.frontEnd) {
            ADD_FAILURE() << open.error;
            return FrameFixture::OpenEngine();
        }
        fe = std::move(open.frontEnd);
        return fe->GetEngine();
    }
    void CloseEngine() override {
        probe.reset();
        fe.reset();
        FrameFixture::CloseEngine();
    }
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(fe);
        probe = std::make_unique<LayoutProbe>(*fe);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) fe->Step(1.0 / 60);
    }
    // Every active text of the open dialog lies inside its panel, its drawn lines fit its
    // own rectangle, and no two texts overlap.
    void ExpectFits(const std::string& dialog, const std::string& what) {
        Frames(40);  // past the zoom of the opening
        const std::string panelPath = "PermanentDialogs/" + dialog + "/ForeGround";
        auto found = Engine().Scenes().Find(panelPath);
        ASSERT_TRUE(found) << what;
        const Box panel = Box::Of(*found);
        const ScreenSize s = GetParam();
        EXPECT_TRUE(panel.Inside({0, 0, double(s.w), double(s.h)})) << what << ": the panel leaves the screen";
        // Texts themselves (a button reports its caption too); one that scrolls is seen
        // through its viewport, which is what must stay inside.
        const auto texts = probe->Texts(panelPath + "/");
        EXPECT_FALSE(texts.empty()) << what;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto& t = texts[i];
            EXPECT_TRUE(t.within.Inside(panel)) << what << ": " << t.path << " lies outside the panel";
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(t.within.Overlaps(texts[j].within)) << what << ": " << t.path << " overlaps " << texts[j].path;
            EXPECT_TRUE(probe->LinesFit(t)) << what << ": " << t.path;
        }
    }
};

TEST_P(DialogFit, EveryDialogHoldsItsTextsInsideItsPanel) {
    // A one-line message is centred; the panel is no taller than it needs.
    Dialogs().GetInfoDialog().SetTitle("تمت العملية").SetText("تم الحفظ").Show();
    ExpectFits("Info", "one line");
    EXPECT_EQ(Info().BodyText->EffectiveAlignment(), engine::ui::HAlign::Center);
    const float shortPanel = Info().Owner().FindChild("ForeGround")->GetComponent<engine::ui::RectTransform>()->SizeDelta().y;

    // Long texts wrap at the panel's width and the panel grows with them.
    const std::string longText =
        "تحدى أحد اللاعبين عشوائياً بعشر أسئلة واحصل على دنانير بعدد اجاباتك الصحيحة وسيفقد الخاسر الدنانير بعدد "
        "اجاباته الخاطئة مع صعود الفائز للمرحلة المقبلة لاجتياز القلاع\n\r لبدء اللعب اضغط على رقم المرحلة الحالية "
        "الخاصة بك";
    Dialogs().GetInfoDialog().SetTitle("تحدي القلاع").SetText(longText, 35).Show();
    ExpectFits("Info", "long text at 35 characters a line");
    EXPECT_EQ(Info().BodyText->EffectiveAlignment(), engine::ui::HAlign::Right);
    EXPECT_GT(Info().Owner().FindChild("ForeGround")->GetComponent<engine::ui::RectTransform>()->SizeDelta().y,
              shortPanel);

    // More than a low window holds: the text gets smaller there and still stays inside.
    std::string huge;
    for (int i = 0; i < 4; ++i) huge += "هذا نص طويل جداً يملأ الشاشة كلها ولا يتسع لها بالحجم المعتاد. ";
    Dialogs().GetInfoDialog().SetText(huge).Show();
    ExpectFits("Info", "a text longer than the screen");
    if (GetParam().h < 900) {
        EXPECT_LT(Info().BodyText->FontSize(), engine::ui::style::kFontBody) << "set smaller to fit";
    }

    // Longer still, with its breaks fixed: at the smallest readable size it scrolls in its
    // place instead of being cut, and scrolling reaches its last line.
    std::string lines;
    for (int i = 1; i <= 40; ++i) lines += "سطر رقم " + std::to_string(i) + " من رسالة طويلة\n";
    Dialogs().GetInfoDialog().SetTitle("رسالة طويلة").SetText(lines).Show();
    ExpectFits("Info", "a text that scrolls");
    EXPECT_GE(Info().BodyText->FontSize(), DialogLayout::MinBodySize) << "never below the readable size";
    auto* view = Info().BodyText->Owner().Parent()->GetComponent<engine::ui::ScrollView>();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->Offset(), 0) << "it opens at its first line";
    ASSERT_GT(view->MaxOffset(), 0) << "the text is taller than its place";
    view->SetNormalizedPosition(0);
    Frames(1);
    const Box viewport = Box::Of(*Info().BodyText->Owner().Parent());
    const Box body = Box::Of(Info().BodyText->Owner());
    EXPECT_NEAR(body.y + body.h, viewport.y + viewport.h, 1) << "the last line comes into view";
    // The next message starts at its top again.
    Dialogs().GetInfoDialog().SetTitle("تنبيه").SetText(lines + "سطر أخير").Show();
    Frames(2);
    EXPECT_EQ(view->Offset(), 0);

    // A confirmation with no title given gets ours; a lent input keeps its own room.
    Dialogs().GetConfirmDialog().SetText("هل أنت متأكد؟ سيتم إنهاء السباق وستخسر الدنانير التي دفعتها للدخول").Show();
    ExpectFits("Confirm", "confirmation");
    EXPECT_FALSE(Confirm().TitleText->Logical().empty()) << "every dialog has a title";

    auto& field = Widgets::Panel(Objects().Owner(), "NameField", engine::ui::style::kInputBack, 14);
    field.GetComponent<engine::ui::RectTransform>()->SetAnchors({0, 0.5f}, {1, 0.5f}).SetSizeDelta({0, 72});
    auto& value = Widgets::Label(field, "Value", "سلمى", engine::ui::style::kFontBody, engine::ui::style::kInputText);
    value.Owner().GetComponent<engine::ui::RectTransform>()->Stretch(16, 0, 16, 0);
    Frames(1);
    Dialogs().GetConfirmDialog().SetTitle("تغيير الاسم").SetText("أدخل الاسم الذي تريد").SetGreenButtonText("حفظ")
        .SetRedButtonText("إلغاء").AddChild(field).Show();
    ExpectFits("Confirm", "with a lent input");
}

INSTANTIATE_TEST_SUITE_P(Sizes, DialogFit, testsupport::LayoutSizes(), testsupport::SizeName);

// The colour of a button says what it does, whichever slot of the dialog it is in.
TEST(ButtonRoles, ColoursFollowWhatTheButtonDoes) {
    struct Case {
        const char* caption;
        ButtonRole role;
    };
    for (const Case& c : {Case{"حسناً", ButtonRole::Action}, Case{"أعد المحاولة", ButtonRole::Action},
                          Case{"إلغاء", ButtonRole::Cancel}, Case{"لا", ButtonRole::Cancel},
                          Case{"الخروج", ButtonRole::Leave}, Case{"انسحاب من السباق", ButtonRole::Leave}})
        EXPECT_EQ(ButtonRoles::Of(c.caption), c.role) << c.caption;
    EXPECT_EQ(ButtonRoles::ColorOf(ButtonRole::Action), palette::Action);
    EXPECT_EQ(ButtonRoles::ColorOf(ButtonRole::Leave), palette::Leave);
    EXPECT_EQ(ButtonRoles::ColorOf(ButtonRole::Cancel), palette::Cancel);
}

}  // namespace
