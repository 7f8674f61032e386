/*
 * Builds the personal challenge as one object tree: a root that carries the controller, and under
 * it three full-size panels for the intro, the quiz and the finish. The controller is created
 * first, because the button callbacks and several fields filled along the way refer to it. Numbers
 * that change during play are handed over as handles, either to the controller or to the UI
 * component on their own panel. The panel handles are filled in last, and the quiz and finish
 * panels are then switched off so that the intro is what shows first.
 */
#include "game/scenes/PersonalChallengeScene.h"

#include <string>

#include "engine/Scene.h"
#include "engine/ui/ClipPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Style.h"
#include "game/challenges/PersonalChallengeFinishUI.h"
#include "game/challenges/PersonalChallengeIntroUI.h"
#include "game/challenges/PersonalChallengeManager.h"
#include "game/quiz/QuestionReport.h"
#include "game/quiz/QuizManager.h"
#include "game/scenes/MenuWidgets.h"
#include "game/ui/ArabicCount.h"
#include "game/ui/Palette.h"
#include "game/scenes/QuizScreen.h"
#include "game/shell/GameSettings.h"
#include "game/ui/Widgets.h"

namespace ui = engine::ui;
namespace style = engine::ui::style;

namespace {


// Each panel is stretched over the whole root, so the three lie on top of one another and what the
// player sees depends on which are active.
engine::GameObject& PanelRoot(engine::GameObject& root, const char* name) {
    auto& panel = Widgets::Rect(root, name);
    panel.GetComponent<ui::RectTransform>()->Stretch();
    return panel;
}

// The free matches left, as a caption beside a gold badge; returns the badge's number,
// whose object is numberName.
ui::Text& FreeMatchesRow(engine::GameObject& parent, const std::string& name, float top, std::string numberName) {
    auto& row = Widgets::Panel(parent, name, style::kPanelDark);
    MenuWidgets::Band(row, top, 64);
    // The row only displays a number, so its background takes no presses.
    row.GetComponent<ui::Image>()->SetRaycastTarget(false);
    return MenuWidgets::BadgeRow(row, name, "المباريات المجانية المتبقية اليوم", std::move(numberName), {68, 44}, 18);
}

}  // namespace

void PersonalChallengeScene::Build(engine::Scene& scene) {
    auto& root = scene.CreateObject("PersonalChallengeScene");
    Widgets::Layer(root, 0);
    auto& controller = root.AddComponent<PersonalChallengeManager>();
    // The callbacks outlive this function, so they copy the handle rather than refer to a local.
    // Get() is tested on every press: once the controller is gone, a press does nothing.
    engine::Handle<PersonalChallengeManager> self(&controller);
    // Shared by the intro's start button and the finish panel's play-again button, so both enter a
    // match by the same call.
    auto startQuiz = [self] {
        if (auto* c = self.Get()) c->StartQuiz();
    };
    auto backHome = [self] {
        if (auto* c = self.Get()) c->backHome();
    };

    // Intro: the rules, the record, the free matches left and the way in.
    auto& intro = PanelRoot(root, "IntroObject");
    auto& introContent = Widgets::ContentArea(intro);
    auto& introTitle = MenuWidgets::Line(introContent, "Title", "التحدي الشخصي", 10, 64, style::kFontTitle, style::kGold);
    introTitle.SetBold(true);
    auto& rules = Widgets::Panel(introContent, "Rules", style::kPanel);
    // Tops and heights are fixed numbers, not a flow: this band runs from 86 to 86 + 196 = 282,
    // and the record row starts at 298, leaving a gap of 16. A taller band here means moving every
    // band below it.
    MenuWidgets::Band(rules, 86, 196);
    rules.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& rulesText = Widgets::Label(rules, "RulesText",
                                     "أجب عن الأسئلة حتى أول خطأ أو انتهاء الوقت. كل إجابة صحيحة بنقطة، وكل رقم "
                                     "قياسي جديد يمنحك دنانير بعدد نقاطه.",
                                     style::kFontBody);
    // The insets leave 196 - 18 - 18 = 160 units of height for the wrapped text; longer rules need
    // a taller band.
    rulesText.Owner().GetComponent<ui::RectTransform>()->Stretch(22, 18, 22, 18);
    rulesText.SetWrap(true).SetLineSpacing(1.1f).SetAlignment(ui::HAlign::Right, ui::VAlign::Middle);
    auto& introRecordCard = Widgets::Rect(introContent, "RecordRow");
    MenuWidgets::Band(introRecordCard, 298, 112, style::kMargin);
    auto& introBest = MenuWidgets::NumberCard(introRecordCard, "BestRecordCard", "BestRecord", "أفضل نتيجة");
    // NumberCard returns the number's text, so the card itself is reached through the text's
    // parent. Being alone in its row, the card fills it.
    introBest.Owner().Parent()->GetComponent<ui::RectTransform>()->Stretch();
    auto& introUI = intro.AddComponent<PersonalChallengeIntroUI>();
    introUI.BestRecord = engine::Handle<ui::Text>(&introBest);
    auto& introFree = FreeMatchesRow(introContent, "FreeMatches", 426, "PersonalChallengeRemainingFreeText");
    // The intro's count belongs to the controller, while the finish panel's count goes to that
    // panel's own UI component.
    controller.PersonalChallengeRemainingFreeText = engine::Handle<ui::Text>(&introFree);
    // The price is read once, while the scene is built, and no handle to this line is kept.
    MenuWidgets::Line(introContent, "PaidPriceNote",
                      "بعد نفاد المباريات المجانية تكلف المباراة " +
                          ArabicCount::Dinars(GameSettings::Get().PersonalChallengePaiedPrice),
                      496, 44, style::kFontSmall, style::kTextMuted);
    auto& play = MenuWidgets::ActionButton(introContent, "StartQuiz", "ابدأ التحدي", style::kSuccess, startQuiz,
                                           style::kFontHeading);
    MenuWidgets::Band(play.Owner(), 566, 100, 60);

    // Quiz: the shared quiz screen with its quiz manager.
    auto& quiz = PanelRoot(root, "QuizObject");
    auto& quizArea = Widgets::ContentArea(quiz, "QuizArea");
    // The returned parts are not kept; the controller is given only the panel around them.
    QuizScreen::Build(quizArea);

    // Finish: the points just made, the record and its gold, and the ways on.
    auto& finish = PanelRoot(root, "FinishObject");
    auto& finishContent = Widgets::ContentArea(finish);
    auto& finishTitle = MenuWidgets::Line(finishContent, "Title", "انتهى التحدي", 2, 52, style::kFontTitle, style::kGold);
    finishTitle.SetBold(true);
    auto& reason = MenuWidgets::Line(finishContent, "EndReason", "", 54, 32, style::kFontSmall, style::kTextMuted);
    auto& scoreRow = Widgets::Rect(finishContent, "ScoreRow");
    MenuWidgets::Band(scoreRow, 88, 150);
    auto& current = MenuWidgets::NumberCard(scoreRow, "CurrentScoreCard", "CurrentScore", "نتيجتك في هذه المباراة");
    current.Owner().Parent()->GetComponent<ui::RectTransform>()->Stretch();
    current.SetFontSize(56);
    auto& cards = Widgets::Rect(finishContent, "RecordRow");
    MenuWidgets::Band(cards, 254, 120, style::kMargin - 8);
    auto& best = MenuWidgets::NumberCard(cards, "BestRecordCard", "BestRecord", "أفضل نتيجة");
    // The last two numbers are the card's share of the row's width: 0.5 to 1 is the right half,
    // read first in Arabic, and the gold takes the left. The row of buttons below uses the same
    // margin and split, so the columns line up.
    MenuWidgets::Cell(*best.Owner().Parent(), 0, 120, 0.5f, 1);
    auto& golds = MenuWidgets::NumberCard(cards, "GoldsCard", "Golds", "دنانير الرقم القياسي");
    MenuWidgets::Cell(*golds.Owner().Parent(), 0, 120, 0, 0.5f);
    auto& finishFree = FreeMatchesRow(finishContent, "FinishFreeMatches", 390, "FinishRemainingFreeText");
    auto& finishUI = finish.AddComponent<PersonalChallengeFinishUI>();
    // Names such as BestRecord, RecordRow and StartQuiz occur in both the intro and the finish
    // panel, so a search by name from the root would be ambiguous. The handles are not.
    finishUI.BestRecord = engine::Handle<ui::Text>(&best);
    finishUI.CurrentScore = engine::Handle<ui::Text>(&current);
    finishUI.Golds = engine::Handle<ui::Text>(&golds);
    finishUI.RemainingFree = engine::Handle<ui::Text>(&finishFree);
    finishUI.Reason = engine::Handle<ui::Text>(&reason);
    // A new record: a gold ribbon in the score card's corner.
    auto& badge = Widgets::Panel(scoreRow, "NewRecordBadge", style::kGold, palette::Corner);
    // Anchored to the row's bottom left, which is also the card's, since the card is stretched
    // over the row.
    badge.GetComponent<ui::RectTransform>()->Place({0, 0}, {200, 36}, {12, 10});
    badge.GetComponent<ui::Image>()->SetRaycastTarget(false);
    badge.AddComponent<ui::ClipPlayer>();
    auto& badgeText = Widgets::Label(badge, "NewRecordText", PersonalChallengeFinishUI::NewRecordText, style::kFontSmall,
                                     palette::TextOnLight);
    badgeText.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    badgeText.Owner().GetComponent<ui::RectTransform>()->Stretch(8, 0, 8, 0);
    // Hidden from the start, so a result without a new record shows no ribbon.
    badge.SetActive(false);
    finishUI.NewRecordBadge = badge.GetHandle();
    auto& again = MenuWidgets::ActionButton(finishContent, "StartQuiz", "العب مرة أخرى", style::kSuccess, startQuiz,
                                            style::kFontHeading);
    MenuWidgets::Band(again.Owner(), 474, 96, 60);
    auto& ways = Widgets::Rect(finishContent, "WaysRow");
    MenuWidgets::Band(ways, 590, 88, style::kMargin - 8);
    auto& share = MenuWidgets::ActionButton(
        ways, "ShareOnFacebookOnClick", "شارك النتيجة", palette::Facebook,
        [self] {
            if (auto* c = self.Get()) c->ShareOnFacebookOnClick();
        },
        style::kFontBody);
    MenuWidgets::Cell(share.Owner(), 0, 88, 0.5f, 1);
    // The caption keeps clear of the badge on the corner.
    if (auto* caption = Widgets::Caption(share.Owner())) caption->Owner().GetComponent<ui::RectTransform>()->Stretch(8, 4, 28, 4);
    // A small badge on the share button's corner, inviting the first share.
    auto& icon = Widgets::Panel(share.Owner(), "ShareOnFacebookIcon", style::kGold, 14);
    // Anchored to the top right and pushed 6 units further out each way; hence the caption's right
    // inset of 28 against 8 on the left.
    icon.GetComponent<ui::RectTransform>()->Place({1, 1}, {28, 28}, {6, 6});
    // Lets a press on the badge reach the share button beneath it.
    icon.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& mark = Widgets::Label(icon, "ShareMark", "+", style::kFontSmall, palette::Facebook);
    mark.Owner().GetComponent<ui::RectTransform>()->Stretch();
    mark.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    // The handle is to the badge alone, so it can be hidden while the button stays.
    controller.ShareOnFacebookIcon = engine::Handle<engine::GameObject>(&icon);
    auto& home = MenuWidgets::ActionButton(ways, "backHome", "الرئيسية", style::kPrimary, backHome, style::kFontBody);
    MenuWidgets::Cell(home.Owner(), 0, 88, 0, 0.5f);
    // The question is looked up when the button is pressed, not while building, when none has been
    // asked yet.
    auto& report = MenuWidgets::ActionButton(
        finishContent, "ReportQuestion", "أبلغ عن خطأ في السؤال الأخير", style::kPanel,
        [] { QuestionReport::Offer(QuizManager::CurrentQuestion()); }, style::kFontSmall);
    // The row above ends at 590 + 88 = 678, so only 4 units separate it from this button.
    MenuWidgets::Band(report.Owner(), 682, palette::MinTarget, 60);

    controller.IntroObject = engine::Handle<engine::GameObject>(&intro);
    controller.QuizObject = engine::Handle<engine::GameObject>(&quiz);
    controller.FinishObject = engine::Handle<engine::GameObject>(&finish);
    // Only the intro shows until the controller starts: no frame of the other two.
    quiz.SetActive(false);
    finish.SetActive(false);
}
