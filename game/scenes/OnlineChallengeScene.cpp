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
#include "game/ui/Widgets.h"
#include "network/Game.h"

namespace ui = engine::ui;
namespace style = engine::ui::style;

namespace {

constexpr ui::Color kLoss{214, 69, 65, 255};
constexpr ui::Color kRing{246, 190, 44, 255};
constexpr float kTop = 24;  // the header is hidden in this scene

// The decoys the search flips through; their pictures are the game's avatar.
constexpr std::array<const char*, 9> kDecoys{"نورة", "Ziad", "أبو سالم", "ريما", "Khaled", "سيف", "Mona", "بدر",
                                             "هيثم"};

engine::GameObject& Area(engine::GameObject& root, const char* name) {
    auto& panel = Widgets::Rect(root, name);
    panel.GetComponent<ui::RectTransform>()->Stretch(0, Widgets::FooterHeight, 0, kTop);
    return panel;
}

ui::Text& Count(engine::GameObject& parent, const std::string& name, ui::Color color, float from, float to) {
    auto& chip = Widgets::Panel(parent, name + "Chip", style::kPanelDark, 14);
    chip.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& r = *chip.GetComponent<ui::RectTransform>();
    r.SetAnchors({from, 0}, {to, 0}).SetPivot({0.5f, 0});
    r.SetOffsetMin({6, 8});
    r.SetOffsetMax({-6, 44});
    auto& text = Widgets::Label(chip, name, "0", style::kFontHeading, color);
    text.Owner().GetComponent<ui::RectTransform>()->Stretch();
    text.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    return text;
}

// A player's card: a ringed picture over the name; with counts, the right and wrong
// answers under them (right in green on the right, as the player reads).
OnlineChallengeCard& Card(engine::GameObject& parent, const std::string& name, float pictureSize, bool counts) {
    auto& panel = Widgets::Panel(parent, name, style::kPanel);
    panel.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& card = panel.AddComponent<OnlineChallengeCard>();
    const float ringTop = counts ? 8 : 14;
    const float half = pictureSize / 2 + 4;
    auto& ring = Widgets::Panel(panel, name + "Ring", kRing, half);
    ring.GetComponent<ui::Image>()->SetRaycastTarget(false);
    ring.GetComponent<ui::RectTransform>()->SetAnchors({0.5f, 1}, {0.5f, 1}).SetPivot({0.5f, 1});
    ring.GetComponent<ui::RectTransform>()->SetOffsetMin({-half, -(ringTop + 2 * half)});
    ring.GetComponent<ui::RectTransform>()->SetOffsetMax({half, -ringTop});
    // A dark disc behind the picture: a picture with transparent parts sits on it, not on the ring.
    auto& disc = Widgets::Panel(ring, name + "Disc", style::kBackground, pictureSize / 2);
    disc.GetComponent<ui::Image>()->SetRaycastTarget(false);
    disc.GetComponent<ui::RectTransform>()->Stretch(4, 4, 4, 4);
    auto& initial = Widgets::Label(disc, name + "Initial", "", static_cast<int>(pictureSize * 0.45f), kRing);
    initial.Owner().GetComponent<ui::RectTransform>()->Stretch();
    initial.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    card.Initial = engine::Handle<ui::Text>(&initial);
    auto& picture = Widgets::Rect(disc, name + "Picture");
    picture.GetComponent<ui::RectTransform>()->Stretch();
    auto& image = picture.AddComponent<ui::Image>(ui::Color{255, 255, 255, 255}, false);
    image.SetPicture(Widgets::AvatarPicture()).SetCornerRadius(pictureSize / 2);
    auto& label = Widgets::Label(panel, name + "Name", "", counts ? style::kFontSmall : style::kFontBody);
    MenuWidgets::Band(label.Owner(), ringTop + 2 * half + 4, counts ? 30 : 40, 8);
    label.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    card.PlayerName = engine::Handle<ui::Text>(&label);
    card.Picture = engine::Handle<ui::Image>(&image);
    if (counts) {
        card.SuccessText = engine::Handle<ui::Text>(&Count(panel, name + "SuccessText", style::kSuccess, 0.5f, 1));
        card.WrongText = engine::Handle<ui::Text>(&Count(panel, name + "WrongText", kLoss, 0, 0.5f));
    }
    return card;
}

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
    const bool doubled = GameSession::Current() && GameSession::Current()->PrizeMultiplyFactor == 2;

    // Search: the mode, the status, both intro cards and the count-down.
    auto& search = Area(root, "SearchForOpponent");
    auto& title = MenuWidgets::Line(search, "Title", doubled ? "التحدي المضاعف" : "تحدي عشوائي", 10, 60,
                                    style::kFontTitle, style::kGold);
    title.SetBold(true);
    auto& status = MenuWidgets::Line(search, "StatusText", "", 76, 44, style::kFontBody, style::kText);
    auto& rules = Widgets::Panel(search, "Rules", style::kPanelDark);
    MenuWidgets::Band(rules, 132, 96);
    rules.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& rulesText = Widgets::Label(
        rules, "RulesText",
        std::to_string(GameSettings::Get().OnlineQuestionsCount) +
            " أسئلة ضد خصم حقيقي: الفائز يربح دنانير بعدد إجاباته الصحيحة والخاسر يخسر بعدد إجاباته الخاطئة" +
            (doubled ? "، مضاعفة" : ""),
        style::kFontSmall, style::kTextMuted);
    rulesText.Owner().GetComponent<ui::RectTransform>()->Stretch(18, 8, 18, 8);
    rulesText.SetWrap(true).SetAlignment(ui::HAlign::Right, ui::VAlign::Middle);
    auto& introMe = Card(search, "IntroPlayerCard", 150, false);
    Cell(introMe, 252, 230, 0.52f, 1);
    auto& introThem = Card(search, "IntroOpponenetCard", 150, false);
    Cell(introThem, 252, 230, 0, 0.48f);
    auto& versus = Widgets::Panel(search, "Versus", style::kGold, 30);
    versus.GetComponent<ui::Image>()->SetRaycastTarget(false);
    versus.GetComponent<ui::RectTransform>()->SetAnchors({0.5f, 1}, {0.5f, 1}).SetPivot({0.5f, 1});
    versus.GetComponent<ui::RectTransform>()->SetOffsetMin({-30, -(252 + 115 + 30)});
    versus.GetComponent<ui::RectTransform>()->SetOffsetMax({30, -(252 + 115 - 30)});
    auto& vs = Widgets::Label(versus, "VersusText", "VS", style::kFontBody, ui::Color{60, 40, 0, 255});
    vs.Owner().GetComponent<ui::RectTransform>()->Stretch();
    vs.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    auto& dial = Widgets::Rect(search, "CompassArea");
    MenuWidgets::Band(dial, 494, 140);
    auto& compass = CompassHandler::Create(dial, 140);
    auto& countdown = Widgets::Label(search, "CountDownText", "3", 90, style::kGold);
    MenuWidgets::Band(countdown.Owner(), 636, 104);
    countdown.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    countdown.Owner().AddComponent<ui::ClipPlayer>("Pop");
    countdown.Owner().SetActive(false);
    auto& token = MenuWidgets::Line(search, "DebugTokenText", "", 744, 30, style::kFontSmall, style::kTextMuted);
    auto& decoys = Widgets::Rect(search, "DummyPlayers");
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
    quizArea.GetComponent<ui::RectTransform>()->Stretch(0, 0, 0, 150);
    QuizScreenOptions options;
    options.bestRecordCaption = "عدد الأسئلة";
    options.currentScoreCaption = "السؤال";
    auto parts = QuizScreen::Build(quizArea, options);
    if (parts.screen) {
        if (auto* best = parts.screen->BestRecord.Get()) best->SetText(std::to_string(GameSettings::Get().OnlineQuestionsCount));
        controller.QuestionNumberText = parts.screen->CurrentScore;
    }
    auto& me = Card(quiz, "PlayerCard", 48, true);
    Cell(me, 0, 150, 0.64f, 1);
    auto& them = Card(quiz, "OpponenetCard", 48, true);
    Cell(them, 0, 150, 0, 0.36f);
    auto& emojisArea = Widgets::Rect(quiz, "EmojisArea");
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
    network.StatusText = controller.StatusText;
    network.Compass = engine::Handle<CompassHandler>(&compass);
    network.IntroPlayerCard = controller.IntroPlayerCard;
    network.IntroOpponenetCard = controller.IntroOpponenetCard;
    network.OpponenetCard = controller.OpponenetCard;
    network.CountDownText = controller.CountDownText;
    network.PlayerEffectSound = GameSounds::Get(GameSounds::OptionSlide);
    network.FoundOpponentSound = GameSounds::Get(GameSounds::Win);
    dummies.IntroOpponenetCard = controller.IntroOpponenetCard;
    quiz.SetActive(false);
    finish.SetActive(false);
}
