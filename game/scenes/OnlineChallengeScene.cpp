/*
 * Builds the online challenge as three sibling panels under one root: search, quiz and result. The
 * root also carries the components that run the match, and most of Build creates widgets and then
 * stores handles to them in those components. The controller is filled first, because the network
 * component and the decoy component copy several of its handles. At the end the quiz and result
 * panels are switched off, so the scene starts on the search.
 */
#include "game/scenes/OnlineChallengeScene.h"

#include <array>
#include <string>

#include "engine/Scene.h"
#include "engine/ui/ClipPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Style.h"
#include "game/map/CompassHandler.h"
#include "game/online/AIPlayer.h"
#include "game/online/EmojisPanelScreen.h"
#include "game/online/MultiplayerNetworkManager.h"
#include "game/online/OnlineChallengeCard.h"
#include "game/online/OnlineChallengeManager.h"
#include "game/online/OnlineDummyPlayers.h"
#include "game/online/OnlineFinishScreen.h"
#include "game/quiz/QuizScriptUI.h"
#include "game/scenes/MenuWidgets.h"
#include "game/scenes/QuizScreen.h"
#include "game/shell/GameSession.h"
#include "game/shell/GameSettings.h"
#include "game/ui/GameSounds.h"
#include "game/ui/FitWidth.h"
#include "game/ui/Palette.h"
#include "game/ui/Widgets.h"
#include "network/Game.h"

namespace ui = engine::ui;
namespace style = engine::ui::style;

namespace {

constexpr float kTop = 24;  // the header is hidden in this scene
// The rules take three lines at the small size (the double challenge's are the longest).
constexpr float kRulesHeight = 124;
// Comes to 264: the rules start at 128, take 124, and 12 stay free below them. The dial, the
// count-down and the token line are placed relative to this value and move along with it.
constexpr float kCardsTop = 128 + kRulesHeight + 12;

// The decoys the search flips through; their pictures are the game's avatar.
constexpr std::array<const char*, 9> kDecoys{"نورة", "Ziad", "أبو سالم", "ريما", "Khaled", "سيف", "Mona", "بدر",
                                             "هيثم"};

// A panel from the footer up to kTop below the screen's top. The height passed to FitArea adds the
// header's height to the design height and takes kTop off, because this scene uses the space of
// the hidden header.
engine::GameObject& Area(engine::GameObject& root, const char* name) {
    auto& panel = Widgets::Rect(root, name);
    panel.GetComponent<ui::RectTransform>()->Stretch(0, Widgets::FooterHeight, 0, kTop);
    Widgets::FitArea(panel, Widgets::DesignHeight + Widgets::HeaderHeight - kTop);
    return panel;
}

// A player's card: the round picture over the name; with counts, the right and wrong
// answers under them, each with its mark (right on the right, as the player reads).
OnlineChallengeCard& Card(engine::GameObject& parent, const std::string& name, float pictureSize, bool counts) {
    auto& panel = Widgets::Panel(parent, name, palette::Panel, palette::Corner);
    panel.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& card = panel.AddComponent<OnlineChallengeCard>();
    // With counts, in a card 150 high: picture 8 to 56, name 60 to 90, pills 102 to 142. Without
    // counts, in a card 230 high: picture 14 to 164, name 168 to 208.
    const float top = counts ? 8 : 14;
    auto& image = Widgets::Avatar(panel, name + "Avatar", pictureSize, palette::Panel);
    // Widgets::Avatar returns the picture itself, but the object to place is two levels above it.
    // This line depends on that nesting and has to follow if Avatar's structure changes.
    image.Owner().Parent()->Parent()->GetComponent<ui::RectTransform>()->Place({0.5f, 1}, {pictureSize, pictureSize},
                                                                              {0, -top});
    auto& label = Widgets::Label(panel, name + "Name", "", counts ? style::kFontSmall : style::kFontBody);
    MenuWidgets::Band(label.Owner(), top + pictureSize + 4, counts ? 30 : 40, 8);
    label.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    FitWidth::Keep(label);
    card.PlayerName = engine::Handle<ui::Text>(&label);
    card.Picture = engine::Handle<ui::Image>(&image);
    // On cards without counts SuccessText and WrongText stay empty handles, so whoever updates a
    // card has to allow for that.
    if (counts) {
        auto count = [&](const std::string& what, Icon icon, ui::Color color, float from, float to) {
            auto& number = Widgets::CountPill(panel, name + what, icon, color);
            // CountPill returns the number's text; the pill to be positioned is the parent of its
            // owner.
            auto& r = *number.Owner().Parent()->GetComponent<ui::RectTransform>();
            r.SetAnchors({from, 0}, {to, 0}).SetPivot({0.5f, 0});
            r.SetOffsetMin({6, 8});
            r.SetOffsetMax({-6, 48});
            return engine::Handle<ui::Text>(&number);
        };
        card.SuccessText = count("SuccessText", Icon::Check, palette::Right, 0.5f, 1);
        card.WrongText = count("WrongText", Icon::Cross, palette::Wrong, 0, 0.5f);
    }
    return card;
}

// Places a card with a gap of 10 at each side instead of the default 8.
void Cell(OnlineChallengeCard& card, float top, float height, float from, float to) {
    MenuWidgets::Cell(card.Owner(), top, height, from, to, 10);
}

}  // namespace

void OnlineChallengeScene::Build(engine::Scene& scene) {
    auto& root = scene.CreateObject("OnlineChallengeScene");
    Widgets::Layer(root, 0);
    auto& ai = root.AddComponent<AIPlayer>();
    auto& controller = root.AddComponent<OnlineChallengeManager>();
    auto& network = root.AddComponent<MultiplayerNetworkManager>();
    auto& dummies = root.AddComponent<OnlineDummyPlayers>();
    engine::Handle<OnlineChallengeManager> self(&controller);
    controller.AIPlayer = engine::Handle<AIPlayer>(&ai);
    // Read once, while the scene is being built. With no current session, or with a factor other
    // than 2, the ordinary title, icon and rules are shown.
    const bool doubled = GameSession::Current() && GameSession::Current()->PrizeMultiplyFactor == 2;

    // Search: the mode, the status, both intro cards and the count-down.
    auto& search = Area(root, "SearchForOpponent");
    Widgets::Title(search, doubled ? "التحدي المضاعف" : "تحدي عشوائي", doubled ? Icon::DoubleSwords : Icon::Swords, 10,
                   60);
    auto& status = MenuWidgets::Line(search, "StatusText", "", 76, 44, style::kFontBody, style::kText);
    auto& rules = Widgets::Panel(search, "Rules", palette::PanelDark, palette::Corner);
    MenuWidgets::Band(rules, 128, kRulesHeight);
    rules.GetComponent<ui::Image>()->SetRaycastTarget(false);
    // The number of questions comes from the settings, so the rules agree with the count shown in
    // the quiz panel below.
    auto& rulesText = Widgets::Label(
        rules, "RulesText",
        std::to_string(GameSettings::Get().OnlineQuestionsCount) +
            " أسئلة ضد خصم حقيقي: الفائز يربح دنانير بعدد إجاباته الصحيحة والخاسر يخسر بعدد إجاباته الخاطئة" +
            (doubled ? "، مضاعفة" : ""),
        style::kFontSmall, style::kTextMuted);
    rulesText.Owner().GetComponent<ui::RectTransform>()->Stretch(18, 8, 18, 8);
    rulesText.SetWrap(true).SetAlignment(ui::HAlign::Right, ui::VAlign::Middle);
    auto& introMe = Card(search, "IntroPlayerCard", 150, false);
    // The player stands on the right and the opponent on the left. The 4% between the two cells,
    // plus both gaps, leaves the middle for the "VS" mark.
    Cell(introMe, kCardsTop, 230, 0.52f, 1);
    auto& introThem = Card(search, "IntroOpponenetCard", 150, false);
    Cell(introThem, kCardsTop, 230, 0, 0.48f);
    auto& versus = Widgets::Versus(search, "Versus", "VS", 60);
    // 115 is half the cards' height of 230. With the pivot moved to its centre, the mark sits
    // exactly at the cards' mid-height.
    versus.GetComponent<ui::RectTransform>()->Place({0.5f, 1}, {60, 60}, {0, -(kCardsTop + 115)}).SetPivot({0.5f, 0.5f});
    auto& dial = Widgets::Rect(search, "CompassArea");
    // From here the blocks stack downwards from kCardsTop: the cards end at 230, the dial covers
    // 242 to 382, the count-down 384 to 488, and the token line starts at 492.
    MenuWidgets::Band(dial, kCardsTop + 242, 140);
    auto& compass = CompassHandler::Create(dial, 140);
    auto& countdown = Widgets::Label(search, "CountDownText", "3", 90, palette::Money);
    MenuWidgets::Band(countdown.Owner(), kCardsTop + 384, 104);
    countdown.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    countdown.Owner().AddComponent<ui::ClipPlayer>("Pop");
    // Hidden until the count-down begins; the controller and the network component both receive
    // its handle below.
    countdown.Owner().SetActive(false);
    auto& token = MenuWidgets::Line(search, "DebugTokenText", "", kCardsTop + 492, 30, style::kFontSmall, style::kTextMuted);
    auto& decoys = Widgets::Rect(search, "DummyPlayers");
    // Each decoy is an object of its own with a name and the shared avatar picture, gathered under
    // one parent.
    for (const char* name : kDecoys) {
        auto& decoy = Widgets::Rect(decoys, std::string("Dummy_") + name).AddComponent<OnlineDummyPlayer>();
        decoy.Name = name;
        decoy.Avatar = Widgets::AvatarPicture();
    }

    // Quiz: the shared quiz screen under both players' live cards, the emoji bar between
    // the cards. The cards come after the quiz screen so that their clouds cover it, and
    // the chooser last, over everything.
    auto& quiz = Area(root, "QuizObject");
    auto& quizArea = Widgets::Rect(quiz, "QuizArea");
    // The 150 left free at the top is the height of the card row built below; change the two
    // together.
    quizArea.GetComponent<ui::RectTransform>()->Stretch(0, 0, 0, 150);
    QuizScreenOptions options;
    // The shared quiz screen's two counters get a new meaning here. The best-record place shows
    // the fixed number of questions and the current-score place the number of the running
    // question, so the captions are replaced to match.
    options.bestRecordCaption = "عدد الأسئلة";
    options.currentScoreCaption = "السؤال";
    auto parts = QuizScreen::Build(quizArea, options);
    // Without a screen, QuestionNumberText stays unset and the rest of the scene is still built.
    if (parts.screen) {
        if (auto* best = parts.screen->BestRecord.Get()) best->SetText(std::to_string(GameSettings::Get().OnlineQuestionsCount));
        controller.QuestionNumberText = parts.screen->CurrentScore;
    }
    auto& me = Card(quiz, "PlayerCard", 48, true);
    Cell(me, 0, 150, 0.64f, 1);
    auto& them = Card(quiz, "OpponenetCard", 48, true);
    Cell(them, 0, 150, 0, 0.36f);
    auto& emojisArea = Widgets::Rect(quiz, "EmojisArea");
    // Fills exactly the strip between the two cards, from 0.36 to 0.64. The gap is 0 because the
    // cards already keep their own.
    MenuWidgets::Cell(emojisArea, 0, 150, 0.36f, 0.64f, 0);
    auto emojis = EmojisPanelScreen::Build(emojisArea, me.Owner(), them.Owner());
    if (emojis.bar)
        emojis.bar->Owner().GetComponent<ui::RectTransform>()->Place({0.5f, 0.5f}, {140, 64}).SetPivot({0.5f, 0.5f});
    if (emojis.panel)
        if (auto* wrapper = emojis.panel->Wrapper.Get())
            wrapper->GetComponent<ui::RectTransform>()->Place({0.5f, 0}, {320, 340}, {0, -6}).SetPivot({0.5f, 1});

    // Result: the result screen with its head-to-head score and play again.
    auto& finishUI = OnlineFinishScreen::Build(root);
    auto& finish = finishUI.Owner();
    controller.FinishUI = engine::Handle<OnlineChallengeFinishUI>(&finishUI);

    // From here on the finished widgets are wired up. The controller needs the three panels
    // themselves to switch between them, besides the texts and cards.
    controller.SearchForOpponent = engine::Handle<engine::GameObject>(&search);
    controller.QuizObject = engine::Handle<engine::GameObject>(&quiz);
    controller.FinishObject = engine::Handle<engine::GameObject>(&finish);
    controller.StatusText = engine::Handle<ui::Text>(&status);
    controller.PlayerCard = engine::Handle<OnlineChallengeCard>(&me);
    controller.OpponenetCard = engine::Handle<OnlineChallengeCard>(&them);
    controller.IntroPlayerCard = engine::Handle<OnlineChallengeCard>(&introMe);
    controller.IntroOpponenetCard = engine::Handle<OnlineChallengeCard>(&introThem);
    controller.CountDownText = engine::Handle<ui::Text>(&countdown);
    controller.CountDownSound = GameSounds::Get(GameSounds::Tick);
    controller.StartQuizSound = GameSounds::Get(GameSounds::HelpActivated);
    network.DebugTokenText = engine::Handle<ui::Text>(&token);
    // Copied from the controller, so these lines must stay below the ones that fill it; moved
    // above them, they would copy empty handles.
    network.StatusText = controller.StatusText;
    network.Compass = engine::Handle<CompassHandler>(&compass);
    network.IntroPlayerCard = controller.IntroPlayerCard;
    network.IntroOpponenetCard = controller.IntroOpponenetCard;
    network.OpponenetCard = controller.OpponenetCard;
    network.CountDownText = controller.CountDownText;
    network.PlayerEffectSound = GameSounds::Get(GameSounds::OptionSlide);
    network.FoundOpponentSound = GameSounds::Get(GameSounds::Win);
    dummies.IntroOpponenetCard = controller.IntroOpponenetCard;
    // Search is left active as the panel the scene opens with.
    quiz.SetActive(false);
    finish.SetActive(false);
}
