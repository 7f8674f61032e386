/*
 * Lays out the castle challenge as three stretched panels, intro, quiz and finish, over one
 * darkened backdrop, and wires them to a CastleChallengeManager on the root object. Build works
 * out the castle's number first, since the pictures, the title and the finish panel depend on it.
 * The intro and finish scripts get handles to the texts and objects they work with, plus one to
 * the controller, and the controller gets the three panels. Only the intro is left active at the
 * end.
 */
#include "game/scenes/CastleChallengeScene.h"

#include <string>

#include "engine/Scene.h"
#include "engine/ui/ClipPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Style.h"
#include "game/challenges/CastleChallengeFinishUI.h"
#include "game/challenges/CastleChallengeIntroUI.h"
#include "game/challenges/CastleChallengeManager.h"
#include "game/map/MapArt.h"
#include "game/map/MapCastle.h"
#include "game/map/MapProgress.h"
#include "game/scenes/MenuWidgets.h"
#include "game/scenes/QuizScreen.h"
#include "game/shell/GameSession.h"
#include "game/ui/GameSounds.h"
#include "game/ui/Widgets.h"

namespace ui = engine::ui;
namespace style = engine::ui::style;

namespace {

// An alpha of 200 out of 255 covers about 78% of the backdrop, so the land still shows faintly
// through.
constexpr ui::Color kShade{10, 14, 30, 200};
constexpr ui::Color kLoss{214, 69, 65, 255};

engine::GameObject& PanelRoot(engine::GameObject& root, const char* name) {
    auto& panel = Widgets::Rect(root, name);
    panel.GetComponent<ui::RectTransform>()->Stretch();
    return panel;
}

// The number of the castle being challenged (1..15), 1 when none was given.
int CastleOrder() {
    GameSession* session = GameSession::Current();
    MapProgress* progress = MapProgress::Current();
    // The order of the tests matters: session is checked before its castle is read. Without a
    // session, map progress or a chosen castle, the scene is still built, as castle 1.
    if (!session || !progress || !session->ChallenegeCastleInfo) return 1;
    const auto& all = progress->Castles();
    // Castles are compared by value and the index is turned into a number from 1, so a match at
    // index 2 gives 3. A castle that isn't in the list falls back to 1 below.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == *session->ChallenegeCastleInfo) return static_cast<int>(i) + 1;
    return 1;
}

ui::Image& CastleImage(engine::GameObject& parent, int order, float top, float height) {
    auto& o = Widgets::Rect(parent, "CastlePicture");
    // The band fixes the picture's top and height; preserving the aspect then fits the picture
    // inside it without distortion. The finish panel keeps the returned image for its script, the
    // intro has no use for it.
    MenuWidgets::Band(o, top, height, 120);
    auto& image = o.AddComponent<ui::Image>(ui::Color{255, 255, 255, 255}, false);
    image.SetPicture(MapArt::CastlePicture(order, MapCastleLook::Due)).SetPreserveAspect(true);
    return image;
}

// A row of the finish panel: a caption and a value on one band.
ui::Text& ResultRow(engine::GameObject& parent, const std::string& name, const std::string& caption, float top,
                    ui::Color valueColor) {
    // The row is split at 40% of its width for right-to-left reading: the caption takes the right
    // 60% and the value the left 40%. Only the value is returned; a caller that needs the whole
    // row reaches it as the value's parent object.
    auto& row = Widgets::Panel(parent, name, style::kPanel);
    MenuWidgets::Band(row, top, 64);
    row.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& label = Widgets::Label(row, name + "Caption", caption, style::kFontBody);
    // The minimum offset is set here and the maximum on the next line; together they leave the
    // caption flush with the split and 18 units in from the row's right edge.
    label.Owner().GetComponent<ui::RectTransform>()->SetAnchors({0.4f, 0}, {1, 1}).SetOffsetMin({0, 0});
    label.Owner().GetComponent<ui::RectTransform>()->SetOffsetMax({-18, 0});
    label.SetAlignment(ui::HAlign::Right, ui::VAlign::Middle);
    auto& value = Widgets::Label(row, name + "Value", "0", style::kFontHeading, valueColor);
    value.Owner().GetComponent<ui::RectTransform>()->SetAnchors({0, 0}, {0.4f, 1}).SetOffsetMin({18, 0});
    value.Owner().GetComponent<ui::RectTransform>()->SetOffsetMax({0, 0});
    value.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    return value;
}

}  // namespace

void CastleChallengeScene::Build(engine::Scene& scene) {
    auto& root = scene.CreateObject("CastleChallengeScene");
    Widgets::Layer(root, 0);
    auto& controller = root.AddComponent<CastleChallengeManager>();
    // The button callbacks and panel scripts hold this handle instead of a reference, so each
    // button can check that the controller is still there before calling it.
    engine::Handle<CastleChallengeManager> self(&controller);
    const int order = CastleOrder();
    MapProgress* progress = MapProgress::Current();
    // Null when there is no map progress; the title below then uses its general text instead of
    // the castle's own.
    const CastleInfo* info = progress ? progress->CastleInfoOf(order) : nullptr;

    // The castle's own land behind every panel, darkened so text stays readable.
    auto& backdrop = Widgets::Rect(root, "QuizBackground");
    backdrop.GetComponent<ui::RectTransform>()->Stretch();
    auto& backgroundImage = backdrop.AddComponent<ui::Image>(ui::Color{255, 255, 255, 255}, false);
    // The image is created plain white and gets no picture here. The controller receives both the
    // picture and the image to put it on.
    controller.QuizBackgroundSprite = MapArt::PagePicture(order);
    controller.QuizBackgroundImage = engine::Handle<ui::Image>(&backgroundImage);
    auto& shade = Widgets::Panel(backdrop, "Shade", kShade, 0);
    shade.GetComponent<ui::RectTransform>()->Stretch();
    shade.GetComponent<ui::Image>()->SetRaycastTarget(false);

    // Intro: the castle, its story and the countdown.
    auto& intro = PanelRoot(root, "IntroObject");
    auto& introContent = Widgets::ContentArea(intro);
    auto& title = MenuWidgets::Line(introContent, "Title", info ? info->Title : "تحدي القلعة", 6, 64, style::kFontTitle,
                                    style::kGold);
    title.SetBold(true);
    CastleImage(introContent, order, 76, 210);
    auto& story = Widgets::Panel(introContent, "Story", style::kPanel);
    // The intro's bands are stacked by hand: the castle picture ends at 76 + 210 = 286, the story
    // runs from 300 to 550 and the countdown from 566 to 706. Changing one height means moving the
    // bands below it.
    MenuWidgets::Band(story, 300, 250);
    story.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& description = Widgets::Label(story, "IntroCastleDescription", "", style::kFontBody);
    description.Owner().GetComponent<ui::RectTransform>()->Stretch(20, 14, 20, 14);
    description.SetLineSpacing(1.15f).SetAlignment(ui::HAlign::Right, ui::VAlign::Middle);
    auto& countdown = Widgets::Label(introContent, "CountDownText", "3", 96, style::kGold);
    MenuWidgets::Band(countdown.Owner(), 566, 140);
    countdown.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    countdown.Owner().AddComponent<ui::ClipPlayer>("Pop");
    // The countdown starts hidden, and the intro script holds the handle to its text.
    countdown.Owner().SetActive(false);
    auto& introUI = intro.AddComponent<CastleChallengeIntroUI>();
    introUI.Manager = self;
    introUI.IntroCastleDescription = engine::Handle<ui::Text>(&description);
    introUI.CountDownText = engine::Handle<ui::Text>(&countdown);
    introUI.CountDownSound = GameSounds::Get(GameSounds::Tick);

    // Quiz: the shared quiz screen, its counters reading the question and the right answers.
    auto& quiz = PanelRoot(root, "QuizObject");
    auto& quizArea = Widgets::ContentArea(quiz, "QuizArea");
    QuizScreenOptions options;
    // The shared screen's two counters are given new captions here, so the slots named for the
    // record and the score hold the question and the right answers. Nothing here calls
    // FollowScore, which would write a score into the same slots.
    options.bestRecordCaption = "السؤال";
    options.currentScoreCaption = "الإجابات الصحيحة";
    QuizScreen::Build(quizArea, options);
    controller.QuizBody = engine::Handle<ui::RectTransform>(quizArea.GetComponent<ui::RectTransform>());

    // Finish: won or lost, the right answers, the time and the gold.
    auto& finish = PanelRoot(root, "FinishObject");
    auto& finishContent = Widgets::ContentArea(finish);
    auto& won = MenuWidgets::Line(finishContent, "YouWon", "لقد فتحت القلعة!", 6, 64, style::kFontTitle, style::kGold);
    won.SetBold(true);
    // Shares its band with the winning title above, so the two overlap if both are active. Neither
    // is hidden here; the finish script gets a handle to each.
    auto& lost = MenuWidgets::Line(finishContent, "YouLost", "صمدت القلعة هذه المرة", 6, 64, style::kFontTitle, kLoss);
    lost.SetBold(true);
    auto& finishPicture = CastleImage(finishContent, order, 76, 180);
    auto& correct = ResultRow(finishContent, "CorrectAnswers", "الإجابات الصحيحة", 270, style::kGold);
    auto& time = ResultRow(finishContent, "Time", "الوقت", 346, style::kText);
    auto& wonGold = ResultRow(finishContent, "WonGoldsRow", "ربحت دنانير", 422, style::kGold);
    // The same band as the gold won, for the same reason as the titles: a finished match has use
    // for just one of these rows.
    auto& lostGold = ResultRow(finishContent, "LostGoldsRow", "خسرت دنانير", 422, kLoss);
    auto& retry = MenuWidgets::ActionButton(
        finishContent, "Retry", "حاول مرة أخرى", style::kSuccess,
        [self] {
            if (auto* c = self.Get()) c->Retry();
        },
        style::kFontHeading);
    // The last result row ends at 422 + 64 = 486, this button runs from 506 to 594, and the next
    // one starts at 606.
    MenuWidgets::Band(retry.Owner(), 506, 88, 60);
    auto& back = MenuWidgets::ActionButton(
        finishContent, "BackToMap", "العودة إلى الخريطة", style::kPrimary,
        [self] {
            if (auto* c = self.Get()) c->BackToMap();
        },
        style::kFontHeading);
    MenuWidgets::Band(back.Owner(), 606, 88, 60);
    auto& finishUI = finish.AddComponent<CastleChallengeFinishUI>();
    finishUI.Manager = self;
    finishUI.CorrectAnswers = engine::Handle<ui::Text>(&correct);
    finishUI.Time = engine::Handle<ui::Text>(&time);
    finishUI.WonGoldText = engine::Handle<ui::Text>(&wonGold);
    finishUI.LostGoldText = engine::Handle<ui::Text>(&lostGold);
    // The value's parent is the whole row, so switching it off takes the caption and the band
    // along with the number.
    finishUI.WonGoldsRow = engine::Handle<engine::GameObject>(wonGold.Owner().Parent());
    finishUI.LostGoldsRow = engine::Handle<engine::GameObject>(lostGold.Owner().Parent());
    finishUI.YouWon = engine::Handle<engine::GameObject>(&won.Owner());
    finishUI.YouLost = engine::Handle<engine::GameObject>(&lost.Owner());
    finishUI.Retry = engine::Handle<engine::GameObject>(&retry.Owner());
    finishUI.CastlePicture = engine::Handle<ui::Image>(&finishPicture);
    finishUI.CastleOrder = order;

    controller.IntroObject = engine::Handle<engine::GameObject>(&intro);
    controller.QuizObject = engine::Handle<engine::GameObject>(&quiz);
    controller.FinishObject = engine::Handle<engine::GameObject>(&finish);
    // The panels are stretched over the same area, so the quiz and finish panels are switched off
    // to leave the intro alone on screen. This comes last, once their contents and handles are in
    // place.
    quiz.SetActive(false);
    finish.SetActive(false);
}
