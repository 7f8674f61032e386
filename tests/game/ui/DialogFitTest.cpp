// Dialogs drawn as the player sees them, at phone size and in a wide window: the panel
// takes the size of what it holds, within the screen, and no text of an open dialog lies
// outside its panel or over another text. Rectangles come from the automation driver's
// tree, as a tester driving the real game would read them.
#include <deque>
#include <filesystem>

#include "engine/automation/Driver.h"
#include "engine/sdl/FrontEnd.h"
#include "engine/sdl/RendererPainter.h"
#include "engine/ui/InputField.h"
#include "game/ui/ButtonRole.h"
#include "game/ui/DialogLayout.h"
#include "game/ui/FrameFixture.h"
#include "game/ui/Palette.h"
#include "game/ui/Widgets.h"
#include "platform/Json.h"

using platform::Json;

namespace {

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    bool Inside(const Box& o) const { return x >= o.x - 1 && y >= o.y - 1 && x + w <= o.x + o.w + 1 && y + h <= o.y + o.h + 1; }
    bool Overlaps(const Box& o) const { return x < o.x + o.w - 1 && o.x < x + w - 1 && y < o.y + o.h - 1 && o.y < y + h - 1; }
};

struct ScreenSize {
    int w, h;
};

std::string SizeName(const testing::TestParamInfo<ScreenSize>& info) {
    return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
}

class DialogFit : public FrameFixture, public testing::WithParamInterface<ScreenSize> {
protected:
    std::unique_ptr<engine::sdl::FrontEnd> fe;
    std::unique_ptr<engine::automation::Driver> driver;
    std::deque<std::string> answers;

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
        driver.reset();
        fe.reset();
        FrameFixture::CloseEngine();
    }
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(fe);
        engine::automation::DriverHooks hooks;
        hooks.reply = [this](const std::string& line) { answers.push_back(line); };
        driver = std::make_unique<engine::automation::Driver>(Engine(), fe->Ui(), std::move(hooks));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) fe->Step(1.0 / 60);
    }
    Json Tree() {
        answers.clear();
        driver->Submit("tree");
        for (int i = 0; i < 100 && answers.empty(); ++i) fe->Step(1.0 / 60);
        auto reply = answers.empty() ? std::nullopt : platform::ParseJson(answers.front());
        return reply ? *reply : Json::object();
    }
    static Box BoxOf(const Json& o) {
        const auto& r = o["rect"];
        return {r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()};
    }

    // Every active text of the open dialog lies inside its panel, its drawn lines fit its
    // own rectangle, and no two texts overlap.
    void ExpectFits(const std::string& dialog, const std::string& what) {
        Frames(40);  // past the zoom of the opening
        const Json tree = Tree();
        const std::string panelPath = "PermanentDialogs/" + dialog + "/ForeGround";
        Box panel;
        bool found = false;
        std::vector<std::pair<std::string, Box>> texts;
        for (const auto& o : tree["objects"]) {
            if (!o.value("active", false) || !o.contains("rect")) continue;
            const std::string path = o.value("path", "");
            if (path == panelPath) {
                panel = BoxOf(o);
                found = true;
            }
            // Texts themselves (a button reports its caption too).
            if (path.starts_with(panelPath + "/") && o.value("kind", "") == "text" && o["text"].is_string() &&
                !o["text"].get<std::string>().empty())
                texts.emplace_back(path, BoxOf(o));
        }
        ASSERT_TRUE(found) << what;
        const ScreenSize s = GetParam();
        EXPECT_TRUE(panel.Inside({0, 0, double(s.w), double(s.h)})) << what << ": the panel leaves the screen";
        EXPECT_FALSE(texts.empty()) << what;
        engine::sdl::RendererPainter painter(fe->GetRenderer());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto& [path, box] = texts[i];
            EXPECT_TRUE(box.Inside(panel)) << what << ": " << path << " lies outside the panel";
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(box.Overlaps(texts[j].second)) << what << ": " << path << " overlaps " << texts[j].first;
            auto found = Engine().Scenes().Find(path);
            ASSERT_TRUE(found) << path;
            const auto* text = found->GetComponent<engine::ui::Text>();
            ASSERT_TRUE(text);
            const float drawn = text->MeasureHeight(painter, static_cast<float>(box.w));
            EXPECT_LE(drawn, box.h + 1) << what << ": the lines of " << path << " run out of their place ("
                                        << drawn << " > " << box.h << ")";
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

INSTANTIATE_TEST_SUITE_P(Sizes, DialogFit, testing::Values(ScreenSize{540, 960}, ScreenSize{1280, 720}), SizeName);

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
