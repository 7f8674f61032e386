/*
 * Builds the home screen from the top down in fixed bands and wires its buttons to
 * MainSceneManager, apart from the hourly band, which has a widget of its own. Build makes the
 * buttons of the optional modes only where their scene exists; Row then places what there is or
 * hides the row. A running top value moves down only past rows that are shown, so later ones close
 * up. Widgets the controller needs afterwards are stored in it as handles.
 */
#include "game/scenes/MainScene.h"

#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Style.h"
#include "game/market/FreeGoldsAfterHour.h"
#include "game/scenes/MenuWidgets.h"
#include "game/shell/SceneLoader.h"
#include "game/shell/MainSceneManager.h"
#include "game/social/ChallengesScript.h"
#include "game/ui/Palette.h"
#include "game/ui/Widgets.h"

namespace ui = engine::ui;
namespace style = engine::ui::style;

namespace {

// The social network's own blue, so its button reads as its own at a glance.
constexpr ui::Color kAppleBlack{10, 10, 12, 255};

// Layout of the area between header and footer (730 logical pixels high), top down.
constexpr float kTitleTop = 6;
// The title lines end at 6 + 60 + 40 = 106, so the card starts 10 below them. It ends at 116 + 178
// = 294, which leaves 24 before the first row.
constexpr float kPersonalTop = 116;
constexpr float kPersonalHeight = 178;
constexpr float kRowHeight = 92;
constexpr float kRowsTop = 318;
// The row height of 92 plus a gap of 18. With every row shown they start at 318, 428 and 538; the
// last one ends at 630, 8 above kAppleTop.
constexpr float kRowStep = 110;
// 638 + 92 = 730, the full height of the area, so there is no room for another band below this
// one.
constexpr float kAppleTop = 638;

// Looks a scene up by its registered name, which lets Build decide about a button before making
// it.
bool Has(engine::Scene& scene, std::string_view name) { return scene.World().HasScene(name); }

// A row of one or two buttons: a button whose scene this build lacks is not shown (it
// would lead nowhere), the other then takes the whole row, and a row left empty is not
// shown at all. Returns whether the row is shown.
bool Row(engine::GameObject& row, float top, ui::Button* right, ui::Button* left) {
    MenuWidgets::Band(row, top, kRowHeight, style::kMargin - 8);
    // Cell's last two arguments are the left and right ends as fractions of the row, so 0.5 to 1
    // is the right half, where reading starts.
    if (right && left) {
        MenuWidgets::Cell(right->Owner(), 0, kRowHeight, 0.5f, 1);
        MenuWidgets::Cell(left->Owner(), 0, kRowHeight, 0, 0.5f);
    } else if (right || left) {
        MenuWidgets::Cell((right ? right : left)->Owner(), 0, kRowHeight, 0, 1);
    }
    // An empty row is placed all the same but left inactive; the caller moves top on only when the
    // result is true.
    row.SetActive(right || left);
    return right || left;
}

// The hourly top-up, a band in the place the Apple sign-in would take (never shown on
// this platform): the gift on the right, the time left on the left while the hour runs.
FreeGoldsAfterHour& FreeGoldsBand(engine::GameObject& content) {
    auto& pill = Widgets::Panel(content, "FreeGoldsAfterHour", style::kPanelDark, 28);
    // Covers 648 to 720, within the strip of 638 to 730 that the Apple button has.
    MenuWidgets::Band(pill, kAppleTop + 10, 72);
    auto& widget = pill.AddComponent<FreeGoldsAfterHour>();
    auto& gift = Widgets::Rect(pill, "TakeGiftIcon");
    gift.GetComponent<ui::RectTransform>()->Stretch();
    Widgets::IconImage(gift, "Coin", Icon::Coin, {1, 0.5f}, 40, {-12, 0});
    auto& caption = Widgets::Label(gift, "Caption", "أكمل رصيدك إلى 10 دنانير", style::kFontBody, style::kText);
    caption.SetAlignment(ui::HAlign::Right, ui::VAlign::Middle);
    // 140 on the left clears the counter, which ends at 10 + 116 = 126; 56 on the right leaves
    // room for the coin, 40 wide.
    caption.Owner().GetComponent<ui::RectTransform>()->Stretch(140, 0, 56, 0);
    widget.TakeGiftIcon = gift.GetHandle();
    auto& counter = Widgets::Panel(pill, "CounterIcon", style::kPanel, 20);
    counter.GetComponent<ui::RectTransform>()->Place({0, 0.5f}, {116, 52}, {10, 0}).SetPivot({0, 0.5f});
    // With raycasts off, a press on the counter goes through to the button on the band itself.
    counter.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& time = Widgets::Label(counter, "CounterText", "60:00", style::kFontHeading - 4, style::kGold);
    time.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    time.Owner().GetComponent<ui::RectTransform>()->Stretch();
    widget.CounterIcon = counter.GetHandle();
    widget.CounterText = engine::Handle<ui::Text>(&time);
    auto& button = pill.AddComponent<ui::Button>();
    engine::Handle<FreeGoldsAfterHour> self(&widget);
    // The button covers the whole band, whichever of its two faces is showing; whether the gift is
    // due is left to the widget.
    button.OnClick.Add([self] { if (auto* w = self.Get()) w->TakeGift(); }, button);
    return widget;
}

}  // namespace

void MainScene::Build(engine::Scene& scene) {
    auto& root = scene.CreateObject("MainScene");
    Widgets::Layer(root, 0);
    auto& main = root.AddComponent<MainSceneManager>();
    root.AddComponent<ChallengesScript>();
    engine::Handle<MainSceneManager> self(&main);
    // Turns a method of the controller into a click handler. The inner lambda copies the handle
    // and the method pointer, so it stays valid after Build has returned. It looks the controller
    // up at each press and does nothing if that is gone.
    auto run = [self](void (MainSceneManager::*op)()) {
        return [self, op] {
            if (auto* m = self.Get()) (m->*op)();
        };
    };

    auto& content = Widgets::ContentArea(root);

    auto& title = MenuWidgets::Line(content, "Title", "قلاع", kTitleTop, 60, 48, style::kGold);
    title.SetBold(true);
    MenuWidgets::Line(content, "Subtitle", "اختبر معلوماتك وابنِ قلاعك", kTitleTop + 60, 40, style::kFontBody,
                      style::kTextMuted);

    // The personal challenge: the big way in, with the free matches left under it.
    auto& personal = Widgets::Panel(content, "PersonalChallengeCard", style::kPanel);
    MenuWidgets::Band(personal, kPersonalTop, kPersonalHeight);
    personal.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& play = MenuWidgets::ActionButton(personal, "GoToPersonalChallange", "التحدي الشخصي", style::kSuccess,
                                           run(&MainSceneManager::GoToPersonalChallange), style::kFontHeading);
    // Inside the card the button covers 14 to 106 and the row of free matches 116 to 164, which
    // leaves 14 at the bottom of the 178, the same as at the top.
    MenuWidgets::Band(play.Owner(), 14, 92, 14);
    auto& freeRow = Widgets::Rect(personal, "FreeMatches");
    MenuWidgets::Band(freeRow, 116, 48, 14);
    auto& free = MenuWidgets::BadgeRow(freeRow, "FreeMatches", "المباريات المجانية المتبقية اليوم",
                                       "PersonalChallengeRemainingFreeText", {72, 48}, 8);
    main.PersonalChallengeRemainingFreeText = engine::Handle<ui::Text>(&free);

    // Online matches through the map; read from the right, the single one first. Rows of
    // modes this build lacks close up.
    float top = kRowsTop;
    // Both online modes go through the map, so one test decides for both: the row has either two
    // buttons or none, and two null pointers make Row hide it.
    const bool hasMap = Has(scene, SceneLoader::Map);
    auto& online = Widgets::Rect(content, "OnlineRow");
    auto* single = hasMap ? &MenuWidgets::ActionButton(online, "GoToOnlineChallange", "تحدي عشوائي", style::kPrimary,
                                                       run(&MainSceneManager::GoToOnlineChallange))
                          : nullptr;
    auto* twice = hasMap ? &MenuWidgets::ActionButton(online, "GoToDoubleOnlineChallange", "التحدي المضاعف",
                                                      palette::Double,
                                                      run(&MainSceneManager::GoToDoubleOnlineChallange))
                         : nullptr;
    if (single) Widgets::AddIcon(*single, Icon::Swords, Widgets::IconPlace::Above, 40);
    if (twice) Widgets::AddIcon(*twice, Icon::DoubleSwords, Widgets::IconPlace::Above, 40);
    // With the map, the friends row starts at 428; without it, top stays at 318 and the friends
    // row moves up into this place.
    if (Row(online, top, single, twice)) top += kRowStep;

    auto& friends = Widgets::Rect(content, "FriendsRow");
    auto* challenge = Has(scene, SceneLoader::Friends)
                          ? &MenuWidgets::ActionButton(friends, "GoToFriendsChallenge", "تحدي الأصدقاء",
                                                       style::kPrimary, run(&MainSceneManager::GoToFriendsChallenge))
                          : nullptr;
    // Tested apart from the friends scene, so one of the two can be missing; the other then fills
    // the row from 0 to 1.
    auto* leaders = Has(scene, SceneLoader::LeaderBoard)
                        ? &MenuWidgets::ActionButton(friends, "GoToLeaderBoard", "المتصدرون", style::kPrimary,
                                                     run(&MainSceneManager::GoToLeaderBoard))
                        : nullptr;
    if (challenge) Widgets::AddIcon(*challenge, Icon::Friends, Widgets::IconPlace::Above, 40);
    if (leaders) Widgets::AddIcon(*leaders, Icon::Trophy, Widgets::IconPlace::Above, 40);
    if (Row(friends, top, challenge, leaders)) top += kRowStep;

    // The daily gift and the social network.
    auto& social = Widgets::Rect(content, "SocialRow");
    // Placed directly instead of through Row, because its buttons depend on no scene and the row
    // is shown in any case.
    MenuWidgets::Band(social, top, kRowHeight, style::kMargin - 8);
    auto& gift = MenuWidgets::ActionButton(social, "FreeGolds", "الهدية اليومية", style::kGold,
                                           run(&MainSceneManager::GetFreeGolds), style::kFontBody);
    // The gold ground takes the text colour made for money surfaces. The caption is looked up and
    // may be absent, so it is tested first.
    if (auto* caption = Widgets::Caption(gift.Owner())) caption->SetColor(palette::TextOnMoney);
    Widgets::AddIcon(gift, Icon::Gift);
    MenuWidgets::Cell(gift.Owner(), 0, kRowHeight, 0.5f, 1);
    main.FreeGolds = engine::Handle<ui::Button>(&gift);
    auto& connect = MenuWidgets::ActionButton(social, "ConnectWithFacebook", "الدخول عبر الفيسبوك", palette::Facebook,
                                              run(&MainSceneManager::LoginWithFacebook), style::kFontBody);
    MenuWidgets::Cell(connect.Owner(), 0, kRowHeight, 0, 0.5f);
    main.ConnectWithFacebook = engine::Handle<engine::GameObject>(&connect.Owner());
    // Logging out belongs to the settings; the home screen keeps this one as built.
    auto& disconnect = MenuWidgets::ActionButton(social, "DisconnectFromFacebook", "الخروج من الفيسبوك",
                                                 palette::Facebook, run(&MainSceneManager::LogoutFromFacebook),
                                                 style::kFontBody);
    // The same cell as the connect button, so the two must not be active together; connect is the
    // one that starts visible.
    MenuWidgets::Cell(disconnect.Owner(), 0, kRowHeight, 0, 0.5f);
    disconnect.Owner().SetActive(false);
    main.DisconnectFromFacebook = engine::Handle<engine::GameObject>(&disconnect.Owner());

    auto& apple = MenuWidgets::ActionButton(content, "SignInWithAppleGO", "تسجيل الدخول عبر آبل", kAppleBlack,
                                            run(&MainSceneManager::SignInWithApple), style::kFontBody);
    // This strip also holds the hourly band, so only one of the two should be visible. The button
    // is left active here, and the controller gets its handle.
    MenuWidgets::Band(apple.Owner(), kAppleTop, kRowHeight);
    main.SignInWithAppleGO = engine::Handle<engine::GameObject>(&apple.Owner());

    // Lent to the friends-challenge dialog; it waits here, hidden, between loans.
    auto& lent = MenuWidgets::ActionButton(root, "ConnectWithFacebookInsideDialog", "الدخول عبر الفيسبوك",
                                           palette::Facebook, run(&MainSceneManager::LoginWithFacebook), style::kFontBody);
    auto& lentRect = *lent.Owner().GetComponent<ui::RectTransform>();
    // Anchored to both sides with no extra width, the button takes the full width of whatever
    // parent it is put under and stays centred in its height. That is why it needs no new layout
    // when it is lent.
    lentRect.SetAnchors({0, 0.5f}, {1, 0.5f}).SetPivot({0.5f, 0.5f}).SetSizeDelta({0, style::kButtonHeight});
    lent.Owner().SetActive(false);
    main.ConnectWithFacebookInsideDialog = engine::Handle<engine::GameObject>(&lent.Owner());

    // The band is made within this call, as the last child of the content. The controller keeps a
    // handle to its widget rather than to the bare object.
    main.HideFreeGoldsPerHour = engine::Handle<FreeGoldsAfterHour>(&FreeGoldsBand(content));
}
