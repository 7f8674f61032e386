/*
 * Builds the result panel in code, from the ribbons at the top down to the buttons. Build
 * registers the coin clips, makes the widgets, then hands OnlineChallengeFinishUI handles to those
 * it will drive. PlayerCard makes each player's half and returns its parts through Card. Vertical
 * places are fixed numbers measured from the top of the content, so changing one height means
 * moving what lies below it.
 */
#include "game/online/OnlineFinishScreen.h"

#include <string>

#include "engine/ui/AnimationClip.h"
#include "engine/ui/ClipPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Style.h"
#include "game/online/FriendScoreboard.h"
#include "game/online/OnlineArt.h"
#include "game/online/OnlineChallengePlayAgain.h"
#include "game/scenes/MenuWidgets.h"
#include "game/ui/GameSounds.h"
#include "game/ui/FitWidth.h"
#include "game/ui/Palette.h"
#include "game/ui/Widgets.h"

namespace ui = engine::ui;
namespace style = engine::ui::style;
using engine::GameObject;

namespace {

// Both cards span 118 to 418, between the ribbons, which end at 2 + 108 = 110, and the score
// board, which starts at 430.
constexpr float kCardTop = 118;
constexpr float kCardHeight = 300;

using engine::MakeHandle;

ui::Image& Picture(GameObject& parent, const std::string& name, ui::Picture picture) {
    auto& o = Widgets::Rect(parent, name);
    auto& image = o.AddComponent<ui::Image>(ui::Color{255, 255, 255, 255}, false);
    image.SetPicture(std::move(picture)).SetPreserveAspect(true);
    return image;
}

// A ribbon across the top with its words on it.
GameObject& Banner(GameObject& content, const char* name, std::string_view art, const char* words, ui::Color color) {
    auto& image = Picture(content, name, OnlineArt::Get(art));
    MenuWidgets::Band(image.Owner(), 2, 108, 20);
    auto& text = Widgets::Label(image.Owner(), std::string(name) + "Text", words, style::kFontTitle, color);
    text.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    // The words stay 70 clear of both ends of the ribbon. The vertical insets differ, 34 and 14,
    // so the words sit off the middle of its height.
    text.Owner().GetComponent<ui::RectTransform>()->Stretch(70, 34, 70, 14);
    return image.Owner();
}

// Plain pointers to widgets just made, meant only for the length of Build, which turns each into a
// handle before it returns.
struct Card {
    QuizProfile* profile = nullptr;
    GameObject* mark = nullptr;
    ui::Text* coins = nullptr;
};

// A player's card: the crown over it when that player won, the picture, the name and
// the gold counter with its coin.
Card PlayerCard(GameObject& content, const std::string& name, float from, float to, bool right) {
    // The side comes from the fractions of the content's width: 0.5 to 1 is the right half, 0 to
    // 0.5 the left. The flag named right only picks the name of the coin counter, so the two have
    // to be passed in agreement.
    Card card;
    auto& panel = Widgets::Panel(content, name, palette::Panel, palette::Corner);
    MenuWidgets::Cell(panel, kCardTop, kCardHeight, from, to, 10);
    panel.GetComponent<ui::Image>()->SetRaycastTarget(false);

    auto& image = Widgets::Avatar(panel, name + "Frame", 140, palette::Panel);
    // Avatar returns the picture itself, while the object to place is two levels above it. A
    // change to the nesting Avatar makes would have to be followed here.
    image.Owner().Parent()->Parent()->GetComponent<ui::RectTransform>()->Place({0.5f, 1}, {140, 140}, {0, -40});

    auto& crown = Picture(panel, name + "WonMark", OnlineArt::Get(OnlineArt::Crown));
    // With the pivot on its top edge, the crown starts 30 above the card and, being 72 high,
    // reaches 42 into it.
    crown.Owner().GetComponent<ui::RectTransform>()->Place({0.5f, 1}, {96, 72}, {0, 30}).SetPivot({0.5f, 1});
    card.mark = &crown.Owner();

    auto& playerName = Widgets::Label(panel, name + "Name", "", style::kFontBody, palette::Text);
    playerName.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    MenuWidgets::Band(playerName.Owner(), 186, 44, 10);
    FitWidth::Keep(playerName);

    // The gold won or lost; the counting animates the coin.
    const std::string coinsName = right ? "PlayerCoins" : "OpponentCoins";
    auto& coins = Widgets::CountPill(panel, coinsName, Icon::Coin, palette::Text);
    MenuWidgets::Band(*coins.Owner().Parent(), 238, 52, 22);
    // The coin is found by name, the counter's name plus "Icon", as in "PlayerCoinsIcon". If no
    // child has that name, the coin gets no ClipPlayer and the counter is still built.
    if (auto* coin = coins.Owner().FindChild(coinsName + "Icon")) coin->AddComponent<ui::ClipPlayer>();
    card.coins = &coins;

    // The profile takes only the name and the picture; the crown and the counter travel back in
    // Card and go to OnlineChallengeFinishUI instead.
    auto& profile = panel.AddComponent<QuizProfile>();
    profile.Name = MakeHandle(playerName);
    profile.Image = MakeHandle(image);
    card.profile = &profile;
    return card;
}

}  // namespace

void OnlineFinishScreen::RegisterClips() {
    ui::AnimationClip down;
    down.name = std::string(OnlineChallengeFinishUI::CoinSlideDown);
    down.duration = 0.3f;
    down.ease = ui::Ease::OutCubic;
    // Keys are pairs of time and value. The coin starts 46 above its place, unseen and at one and
    // a half times its size, is opaque at 0.15 s, and ends at offset 0 and scale 1 so that it
    // rests where the layout put it.
    down.offsetY = {{0, 46}, {0.3f, 0}};
    down.alpha = {{0, 0}, {0.15f, 1}};
    down.scale = {{0, 1.5f}, {0.3f, 1}};
    ui::ClipLibrary::Register(down);
    // A coin leaving slides out to its side and fades, then the next one is in place.
    for (auto [name, dx] : {std::pair{OnlineChallengeFinishUI::CoinSlideRight, 64.0f},
                            std::pair{OnlineChallengeFinishUI::CoinSlideLeft, -64.0f}}) {
        ui::AnimationClip slide;
        slide.name = std::string(name);
        slide.duration = 0.32f;
        // The return to the start is hidden by the fade: at 0.22 s the coin is 64 to the side with
        // alpha 0, at 0.23 s it is back at 0, still unseen, and by 0.32 s it is opaque again.
        // Moving a key in one track means moving its partner in the other.
        slide.offsetX = {{0, 0}, {0.22f, dx}, {0.23f, 0}};
        slide.alpha = {{0, 1}, {0.22f, 0}, {0.23f, 0}, {0.32f, 1}};
        ui::ClipLibrary::Register(slide);
    }
}

OnlineChallengeFinishUI& OnlineFinishScreen::Build(GameObject& parent) {
    RegisterClips();
    auto& root = Widgets::Rect(parent, "FinishObject");
    root.GetComponent<ui::RectTransform>()->Stretch();
    auto& content = Widgets::ContentArea(root, "FinishContent");

    // Both ribbons fill the same band, so they would cover each other if shown together; the
    // finish UI receives a handle to each.
    auto& won = Banner(content, "YouWonImage", OnlineArt::RibbonWon, "لقد فزت!", style::kOptionText);
    auto& lost = Banner(content, "YouLostImage", OnlineArt::RibbonLost, "لقد خسرت", style::kText);

    // The player reads first, so the player's card is on the right.
    const Card player = PlayerCard(content, "FinishUIPlayerCard", 0.5f, 1, true);
    const Card opponent = PlayerCard(content, "FinishUIOpponenetCard", 0, 0.5f, false);
    auto& versus = Widgets::Versus(content, "Versus", "ضد", 52);
    // Centred on the seam between the cards, 118 + 84 = 202 below the content's top; it follows
    // kCardTop if the cards move.
    versus.GetComponent<ui::RectTransform>()->Place({0.5f, 1}, {52, 52}, {0, -(kCardTop + 84)});

    // The head-to-head score: the player's wins on the right, the opponent's on the left.
    auto& board = Widgets::Panel(content, "ScoreBoardPanel", palette::PanelDark, palette::Corner);
    MenuWidgets::Band(board, 430, 108, 40);
    board.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& caption = Widgets::Label(board, "ScoreBoardCaption", "نتيجتكما معاً", style::kFontSmall, style::kTextMuted);
    caption.SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    MenuWidgets::Band(caption.Owner(), 6, 32, 10);
    auto& mine = Widgets::Label(board, "PlayerScoreBoard", "0", style::kFontTitle, style::kGold);
    mine.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    // The three columns share the board's width without overlap: the opponent's score up to 0.45,
    // the dash from there to 0.55, the player's score from 0.55 to 1.
    MenuWidgets::Cell(mine.Owner(), 38, 62, 0.55f, 1);
    auto& dash = Widgets::Label(board, "ScoreBoardDash", "-", style::kFontTitle, style::kTextMuted);
    dash.SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    MenuWidgets::Cell(dash.Owner(), 38, 62, 0.45f, 0.55f, 0);
    auto& theirs = Widgets::Label(board, "OpponentScoreBoard", "0", style::kFontTitle, style::kText);
    theirs.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    MenuWidgets::Cell(theirs.Owner(), 38, 62, 0, 0.45f);

    // Added before the buttons because their click handlers need a handle to it.
    auto& finish = root.AddComponent<OnlineChallengeFinishUI>();
    engine::Handle<OnlineChallengeFinishUI> self(&finish);
    // Turns a member function of the finish UI into a click handler. The handle is looked up at
    // each click, so a click after the component has gone does nothing.
    auto run = [self](void (OnlineChallengeFinishUI::*op)()) {
        return [self, op] {
            if (auto* f = self.Get()) (f->*op)();
        };
    };
    auto& again = MenuWidgets::ActionButton(content, "PlayAgainOnClic", "العب مرة أخرى", palette::Action,
                                            run(&OnlineChallengeFinishUI::PlayAgainOnClic), style::kFontHeading);
    MenuWidgets::Band(again.Owner(), 552, 84, 40);
    auto& home = MenuWidgets::ActionButton(content, "BackToHome", "الرئيسية", palette::Secondary,
                                           run(&OnlineChallengeFinishUI::BackToHome));
    Widgets::AddIcon(home, Icon::Home, Widgets::IconPlace::Leading, 36);
    MenuWidgets::Cell(home.Owner(), 648, 76, 0.5f, 1, 40);
    // Brings the inner edge to 8 from the middle in place of Cell's margin of 40. The call sets
    // both coordinates of the lower left corner, so the bottom edge has to be given again: -(648 +
    // 76) = -724.
    home.Owner().GetComponent<ui::RectTransform>()->SetOffsetMin({8, -(648 + 76)});
    auto& share = MenuWidgets::ActionButton(content, "ShareOnFacebookIcon", "مشاركة النتيجة", palette::Facebook,
                                            run(&OnlineChallengeFinishUI::ShareOnFacebookOnClick));
    MenuWidgets::Cell(share.Owner(), 648, 76, 0, 0.5f, 40);
    // The mirror of the home button: the upper right corner is set, so the top edge, -648, is
    // repeated. The two buttons end up 16 apart.
    share.Owner().GetComponent<ui::RectTransform>()->SetOffsetMax({-8, -648});

    finish.FinishUIPlayerCard = MakeHandle(*player.profile);
    finish.FinishUIOpponenetCard = MakeHandle(*opponent.profile);
    finish.PlayerWonMark = player.mark->GetHandle();
    finish.OpponentWonMark = opponent.mark->GetHandle();
    finish.PlayerCoins = MakeHandle(*player.coins);
    finish.OpponentCoins = MakeHandle(*opponent.coins);
    finish.YouWonImage = won.GetHandle();
    finish.YouLostImage = lost.GetHandle();
    finish.ScoreBoardPanel = board.GetHandle();
    finish.PlayerScoreBoard = MakeHandle(mine);
    finish.OpponentScoreBoard = MakeHandle(theirs);
    finish.ShareOnFacebookIcon = share.Owner().GetHandle();
    finish.CoinAddSound = GameSounds::Get(GameSounds::Gold);
    finish.CoinRemoveSound = GameSounds::Get(GameSounds::CoinRemove);
    finish.Scoreboard = MakeHandle(root.AddComponent<FriendScoreboard>());
    // No opponent is set here. PlayAgain builds its request from Opponent.BaseId, so that has to
    // be filled in before the button is pressed.
    finish.PlayAgain = MakeHandle(root.AddComponent<OnlineChallengePlayAgain>());
    root.SetActive(false);
    return finish;
}
