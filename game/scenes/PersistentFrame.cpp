/*
 * Builds the parts of the interface that stay across scenes, as three templates: the dialogs, the
 * background, and the frame with header and footer. Each root gets a KeepAlive component and a
 * layer of its own, and the layer decides what covers what. The helpers at the top make repeated
 * pieces such as the dialog panel, currency counters and footer buttons. The builders then join
 * widgets to their components with handles, and PermanentObjects becomes the hub through which the
 * footer's buttons act. BuildObjects also creates the loading veil, as a separate root.
 */
#include "game/scenes/PersistentFrame.h"

#include "engine/Engine.h"
#include "engine/ui/ClipPlayer.h"
#include "engine/ui/ParticleBurst.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/ScrollView.h"
#include "game/shell/KeepAlive.h"
#include "game/shell/PermanentBackground.h"
#include "game/shell/PermanentObjects.h"
#include "game/shell/SceneLoader.h"
#include "game/social/ChallengerUIScript.h"
#include "game/social/FirebaseManager.h"
#include "game/social/SignInWithAppleManager.h"
#include "game/ui/AudioSourcesManager.h"
#include "game/ui/BackButtonPress.h"
#include "game/ui/CoinFlight.h"
#include "game/ui/DialogLayout.h"
#include "game/ui/DialogsUI.h"
#include "game/ui/DisplayChoices.h"
#include "game/ui/GameSounds.h"
#include "game/ui/LoadingUI.h"
#include "game/ui/Widgets.h"

using namespace engine::ui;
using engine::GameObject;

namespace {

// The inner measures of DialogFrame are worked out for this size. Two buttons of 200, each 24 from
// its side, leave 32 between them in the width of 480.
constexpr Vec2 kDialogSize{480, 520};
constexpr float kDialogButtonWidth = 200;

using engine::MakeHandle;

// The parts both dialogs share: a veil over the screen, the bouncing panel, title,
// body and the container for lent widgets.
GameObject& DialogFrame(DialogUI& dialog) {
    // The dialog's object must already have a RectTransform, as it is used here without a check;
    // the callers create the object with Widgets::Rect. Returns the panel, so that the caller can
    // add its buttons.
    auto& veil = *dialog.Owner().GetComponent<RectTransform>();
    veil.Stretch();
    dialog.Owner().AddComponent<Image>(style::kOverlay);
    // Two clips work at different levels: this one is on the whole dialog with its veil, the
    // "Bounce" below on the panel alone.
    dialog.Animation = MakeHandle(dialog.Owner().AddComponent<ClipPlayer>("DialogsFadeIn"));

    auto& panel = Widgets::Panel(dialog.Owner(), "ForeGround", style::kPanel);
    panel.GetComponent<RectTransform>()->Place({0.5f, 0.5f}, kDialogSize);
    // What the panel holds zooms and fades with it and never shows outside it.
    panel.AddComponent<RectMask>();
    dialog.ForeGroundAnimation = MakeHandle(panel.AddComponent<ClipPlayer>("Bounce"));
    auto& band = Widgets::Panel(panel, "TitleBand", style::kPanelDark);
    // 12 free at each side and above, so the band ends 84 below the panel's top and the body view
    // starts 12 further down, at 96.
    band.GetComponent<RectTransform>()->SetAnchors({0, 1}, {1, 1}).SetPivot({0.5f, 1}).SetSizeDelta({-24, 72})
        .SetAnchoredPosition({0, -12});

    auto& title = Widgets::Label(panel, "TitleText", "", style::kFontHeading, style::kGold);
    title.SetBold(true).SetAlignment(HAlign::Center);
    DialogUI::ShapeLike(title);
    // Covers the same height as the band but is 12 narrower at each side, so a long title stays
    // clear of the band's edges.
    title.Owner().GetComponent<RectTransform>()->SetAnchors({0, 1}, {1, 1}).SetPivot({0.5f, 1})
        .SetSizeDelta({-48, 72}).SetAnchoredPosition({0, -12});
    dialog.TitleText = MakeHandle(title);

    // The body scrolls when even its smallest size does not fit the screen; the see-through
    // viewport takes the drags.
    auto& view = Widgets::Rect(panel, "BodyScroll");
    // Left, bottom, right, top. In the panel's height of 520 this leaves 520 - 220 - 96 = 204, the
    // very height the body text starts with, so at first there is nothing to scroll.
    view.GetComponent<RectTransform>()->Stretch(28, 220, 28, 96);
    view.AddComponent<Image>(Color{0, 0, 0, 0});
    auto& scroll = view.AddComponent<ScrollView>();
    auto& body = Widgets::Label(view, "BodyText", "", style::kFontBody, style::kText);
    body.SetAlignment(HAlign::Right, VAlign::Middle).SetWrap(true).SetLineSpacing(1.15f);
    DialogUI::ShapeLike(body);
    body.Owner().GetComponent<RectTransform>()->SetSizeDelta({0, 204});
    scroll.SetContent(body.Owner().GetComponent<RectTransform>());
    dialog.BodyText = MakeHandle(body);

    auto& children = Widgets::Rect(panel, "Children");
    // Stands 120 above the panel's bottom, over the button row, and ends at 216, just short of the
    // body view at 220.
    children.GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 0}).SetPivot({0.5f, 0})
        .SetSizeDelta({-56, 96}).SetAnchoredPosition({0, 120});
    dialog.Children = children.GetHandle();

    // The layout component gets the title, the body with its view and the container, so a part
    // added to the dialog later is unknown to it until it is handed over as well.
    auto& layout = dialog.Owner().AddComponent<DialogLayout>();
    layout.Panel = MakeHandle(*panel.GetComponent<RectTransform>());
    layout.Title = MakeHandle(title);
    layout.Body = MakeHandle(body);
    layout.BodyView = MakeHandle(scroll);
    layout.Children = children.GetHandle();
    return panel;
}

engine::ui::Button& DialogButton(GameObject& panel, const char* name, Color color, Vec2 anchor, float width) {
    auto& button = Widgets::Button(panel, name, "", color);
    // The horizontal offset follows from the anchor: 24 inwards from the left or the right edge, 0
    // for a centred button. Anchors other than 0, 0.5 and 1 would get the offset of the half they
    // fall in.
    button.Owner().GetComponent<RectTransform>()->Place(anchor, {width, style::kButtonHeight},
                                                        {anchor.x < 0.5f ? 24.0f : (anchor.x > 0.5f ? -24.0f : 0.0f), 24});
    if (auto* caption = Widgets::Caption(button.Owner())) DialogUI::ShapeLike(*caption);
    return button;
}

// x is the distance from the header's left edge. The two counters in use cover 12 to 144 and 154
// to 266, so widening the first means moving the second.
CurrencyCounterUI& Counter(GameObject& header, const char* name, Icon icon, float x, float width) {
    auto& pill = Widgets::Panel(header, name, {12, 18, 40, 255}, 26);
    pill.GetComponent<RectTransform>()->Place({0, 0.5f}, {width, 52}, {x, 0});
    Widgets::IconImage(pill, std::string(name) + "Icon", icon, {0, 0.5f}, 40, {4, 0});
    auto& amount = Widgets::Label(pill, std::string(name) + "Amount", "0", style::kFontHeading - 4, style::kText);
    amount.SetBold(true).SetAlignment(HAlign::Center);
    // The icon ends at 4 + 40 = 44, so the amount starts 2 after it and is centred in what is left
    // of the pill.
    amount.Owner().GetComponent<RectTransform>()->Stretch(46, 0, 8, 0);
    auto& counter = pill.AddComponent<CurrencyCounterUI>();
    counter.Amount = MakeHandle(amount);
    return counter;
}

// onClick is a plain function pointer, so the handlers cannot capture anything; they look up
// PermanentObjects::Instance when the click happens. centreFraction is the place of the button's
// middle across the footer.
FooterButtonUI& FooterButton(GameObject& footer, const char* name, const char* caption, Icon icon, Color color,
                             float centreFraction, void (*onClick)(), Color textColor = style::kText) {
    auto& button = Widgets::Button(footer, name, caption, color, style::kFontSmall);
    Widgets::AddIcon(button, icon, Widgets::IconPlace::Above, 40);
    // The pivot is moved to the button's own centre so that the fraction means its middle and not
    // an edge.
    button.Owner().GetComponent<RectTransform>()->Place({centreFraction, 0.5f}, {164, 84}).SetPivot({0.5f, 0.5f});
    if (auto* t = Widgets::Caption(button.Owner())) t->SetColor(textColor);
    button.OnClick.Add(onClick, button);
    auto& ui = button.Owner().AddComponent<FooterButtonUI>();
    ui.Button = MakeHandle(button);
    return ui;
}

}  // namespace

void PersistentFrame::RegisterTemplates(engine::SceneManager& scenes) {
    scenes.RegisterTemplate(std::string(DialogsTemplate), &BuildDialogs);
    scenes.RegisterTemplate(std::string(BackgroundTemplate), &BuildBackground);
    scenes.RegisterTemplate(std::string(ObjectsTemplate), &BuildObjects);
}

void PersistentFrame::BuildDialogs(GameObject& root) {
    root.AddComponent<KeepAlive>();
    Widgets::Layer(root, Widgets::DialogsOrder);
    // Sound sources are created just once: if an instance exists already, this root makes no
    // second one.
    if (!AudioSourcesManager::Instance) AudioSourcesManager::Create(root.CreateChild("Audio"));
    root.AddComponent<BackButtonPress>();

    auto& infoObject = Widgets::Rect(root, "Info");
    auto& info = infoObject.AddComponent<DialogInfoUI>();
    auto& infoPanel = DialogFrame(info);
    // A single button sits in the middle, so it can be wider than the pair in the confirm dialog.
    info.Button = MakeHandle(DialogButton(infoPanel, "Button", style::kSuccess, {0.5f, 0}, 240));

    auto& confirmObject = Widgets::Rect(root, "Confirm");
    auto& confirm = confirmObject.AddComponent<DialogConfirmUI>();
    auto& confirmPanel = DialogFrame(confirm);
    // Read from the right: accepting comes first.
    confirm.GreenButton = MakeHandle(DialogButton(confirmPanel, "GreenButton", style::kSuccess, {1, 0}, kDialogButtonWidth));
    confirm.RedButton = MakeHandle(DialogButton(confirmPanel, "RedButton", style::kDanger, {0, 0}, kDialogButtonWidth));

    // Added after both dialogs are complete, since it needs a handle to each.
    auto& service = root.AddComponent<DialogsUI>();
    service.Info = MakeHandle(info);
    service.Confirm = MakeHandle(confirm);
    service.Clip = GameSounds::Get(GameSounds::DialogPop);
    // Texts and handlers of a fresh dialog are those of a fetched one.
    info.Reset();
    confirm.Reset();
}

void PersistentFrame::BuildBackground(GameObject& root) {
    root.AddComponent<KeepAlive>();
    Widgets::Layer(root, Widgets::BackgroundOrder);
    root.AddComponent<Image>(style::kBackground, false);
    root.AddComponent<PermanentBackground>();
    // A soft glow up high and a few stars: a night sky over the castles.
    auto glow = [&](const char* name, Vec2 anchor, float size, Color c) {
        // The radius of half the size makes a disc; the same helper draws the two large glows and
        // the small stars. The pointer passes through them.
        auto& g = Widgets::Panel(root, name, c, size / 2);
        g.GetComponent<RectTransform>()->Place(anchor, {size, size});
        g.GetComponent<Image>()->SetRaycastTarget(false);
    };
    glow("Glow", {0.85f, 0.82f}, 420, {40, 58, 110, 120});
    glow("GlowLow", {0.1f, 0.2f}, 360, {30, 46, 92, 110});
    // Positions are fractions of the screen, so the stars spread out with any aspect ratio.
    const Vec2 stars[] = {{0.12f, 0.78f}, {0.3f, 0.66f}, {0.55f, 0.74f}, {0.72f, 0.6f}, {0.9f, 0.45f},
                          {0.2f, 0.4f},   {0.45f, 0.3f}, {0.66f, 0.22f}, {0.84f, 0.3f}, {0.38f, 0.52f}};
    int i = 0;
    for (Vec2 s : stars) {
        // The sizes repeat as 7, 9, 5: for i = 0 the remainder is 1, giving 5 + 2. The temporary
        // string behind c_str() lives until the call has returned, which is long enough for glow.
        glow(("Star" + std::to_string(i)).c_str(), s, 5 + static_cast<float>((i + 1) % 3) * 2, {246, 220, 140, 150});
        ++i;
    }
}

void PersistentFrame::BuildObjects(GameObject& root) {
    root.AddComponent<KeepAlive>();
    DisplayChoices::Apply(root.GetEngine());
    Widgets::Layer(root, Widgets::FrameOrder);
    auto& objects = root.AddComponent<PermanentObjects>();
    objects.BackgroundMusic = GameSounds::Get(GameSounds::BackgroundMusic);
    objects.GoldSound = GameSounds::Get(GameSounds::Gold);
    // Must be set before the header is built, because the profile picture below starts out with
    // it.
    objects.AlternativeAvatar = Widgets::AvatarPicture();
    // These services are children of the root, so they share its lifetime and need no KeepAlive of
    // their own.
    root.CreateChild("SceneLoader").AddComponent<SceneLoader>();
    root.CreateChild("FirebaseManager").AddComponent<FirebaseManager>();
    root.CreateChild("SignInWithAppleManager").AddComponent<SignInWithAppleManager>();

    // Header: the currencies on the left, the player's card on the right.
    auto& headerObject = Widgets::Panel(root, "Header", style::kPanelDark, 0);
    headerObject.GetComponent<RectTransform>()->SetAnchors({0, 1}, {1, 1}).SetPivot({0.5f, 1})
        .SetSizeDelta({0, Widgets::HeaderHeight});
    auto& edge = Widgets::Panel(headerObject, "HeaderEdge", style::kGold, 0);
    edge.GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 0}).SetPivot({0.5f, 0}).SetSizeDelta({0, 3});
    auto& header = headerObject.AddComponent<HeaderScriptUI>();
    header.Golds = MakeHandle(Counter(headerObject, "Golds", Icon::Coin, 12, 132));
    header.Diamonds = MakeHandle(Counter(headerObject, "Diamonds", Icon::Gem, 154, 112));
    auto& particles = Widgets::Rect(headerObject, "GoldsParticles2D");
    // This small rectangle has two uses: the burst plays from it, and CoinFlight takes it as its
    // target below.
    particles.GetComponent<RectTransform>()->Place({0, 0.5f}, {40, 40}, {22, 0});
    // Coins fly out of the counter when gold comes in.
    auto& burst = particles.AddComponent<ParticleBurst>(Color{255, 255, 255, 255});
    burst.SetPicture(Icons::Get(Icon::Coin, 22)).SetParticleSize(22);
    header.GoldsParticles2D = MakeHandle(burst);

    auto& profileObject = Widgets::Rect(headerObject, "Profile");
    profileObject.GetComponent<RectTransform>()->Place({1, 0.5f}, {262, 96}, {-10, 0});
    auto& profile = profileObject.AddComponent<HeaderProfileUI>();
    auto& avatar = Widgets::Rect(profileObject, "Image");
    avatar.GetComponent<RectTransform>()->Place({1, 0.5f}, {80, 80});
    auto& picture = avatar.AddComponent<Image>();
    picture.SetPicture(objects.AlternativeAvatar).SetPreserveAspect(true);
    profile.Image = MakeHandle(picture);
    Widgets::AvatarMask(avatar, style::kPanelDark);
    auto& name = Widgets::Label(profileObject, "Name", "", style::kFontSmall, style::kText);
    name.SetBold(true).SetAlignment(HAlign::Right);
    // The 92 kept free on the right is the avatar's 80 plus a space of 12. The name takes the
    // upper half of the card, the castle line the lower.
    name.Owner().GetComponent<RectTransform>()->SetAnchors({0, 0.5f}, {1, 1}).SetPivot({1, 1})
        .SetOffsetMin({0, 0}).SetOffsetMax({-92, -6});
    profile.Name = MakeHandle(name);
    // "المرحلة" then, to its left as Arabic reads, the node's running number.
    auto& castleLabel = Widgets::Label(profileObject, "CastleLabel", "المرحلة", style::kFontSmall, style::kTextMuted);
    castleLabel.SetAlignment(HAlign::Right);
    // Measured from the card's right edge, the label covers 92 to 178 and the number 184 to 244,
    // which still fits the card's width of 262. A longer label would need the number moved.
    castleLabel.Owner().GetComponent<RectTransform>()->Place({1, 0.25f}, {86, 40}, {-92, 0});
    auto& castle = Widgets::Label(profileObject, "CurrentCastle", "1", style::kFontSmall, style::kGold);
    castle.SetBold(true).SetAlignment(HAlign::Right);
    castle.Owner().GetComponent<RectTransform>()->Place({1, 0.25f}, {60, 40}, {-184, 0});
    profile.CurrentCastle = MakeHandle(castle);
    header.Profile = MakeHandle(profile);
    objects.Header = MakeHandle(header);

    // Footer: from the right, home or free gold, the market, the settings.
    auto& footerObject = Widgets::Panel(root, "Footer", style::kPanelDark, 0);
    footerObject.GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 0}).SetPivot({0.5f, 0})
        .SetSizeDelta({0, Widgets::FooterHeight});
    auto& footerEdge = Widgets::Panel(footerObject, "FooterEdge", style::kGold, 0);
    footerEdge.GetComponent<RectTransform>()->SetAnchors({0, 1}, {1, 1}).SetPivot({0.5f, 1}).SetSizeDelta({0, 3});
    auto& footer = footerObject.AddComponent<FooterScriptUI>();
    // The centres 5/6, 1/2 and 1/6 divide the footer into three equal parts. Home and
    // FreeGoldsButton share the first place, so if both were active one would cover the other.
    footer.Home = MakeHandle(FooterButton(footerObject, "Home", "الرئيسية", Icon::Home, style::kPrimary, 5.0f / 6, [] {
        if (auto* p = PermanentObjects::Instance.Get()) p->GoToMainScene();
    }));
    footer.FreeGoldsButton = MakeHandle(FooterButton(footerObject, "FreeGoldsButton", FooterScriptUI::FreeGoldsTitle, Icon::Coin, style::kGold, 5.0f / 6, [] {
        // Checks the footer handle as well, since the call goes through it, and does nothing when
        // either is missing.
        if (auto* p = PermanentObjects::Instance.Get(); p && p->Footer) p->Footer->GetFreeGolds();
    }, style::kOptionText));
    footer.Market = MakeHandle(FooterButton(footerObject, "Market", "المتجر", Icon::Cart, style::kSuccess, 0.5f, [] {
        if (auto* p = PermanentObjects::Instance.Get()) p->GoToMarket();
    }));
    footer.Settings = MakeHandle(FooterButton(footerObject, "Settings", "الإعدادات", Icon::Gear, style::kPrimary, 1.0f / 6, [] {
        if (auto* p = PermanentObjects::Instance.Get()) p->GoToSettings();
    }));
    objects.Footer = MakeHandle(footer);

    // Gold won on a result screen flies to the counter's coin, over header and footer.
    auto& flightObject = Widgets::Rect(root, "CoinFlight");
    flightObject.GetComponent<RectTransform>()->Stretch();
    auto& flight = flightObject.AddComponent<CoinFlight>();
    // Relies on the header being wired already: copied any earlier, the counter's handle would be
    // empty.
    flight.Counter = header.Golds;
    flight.Target = MakeHandle(*particles.GetComponent<RectTransform>());
    flight.CoinPicture = Icons::Get(Icon::Coin, 48);
    header.Flight = MakeHandle(flight);

    // Built after the coin flight, so the challenger's widgets come later in the root and lie
    // above the coins.
    objects.Challenger = ChallengerUIScript::Build(root).Owner().GetHandle();

    // The loading veil is a tree of its own so that it covers the frame too.
    auto& loadingRoot = root.GetEngine().CreateObject("Loading");
    // Being no child of root, this tree inherits neither its lifetime nor its layer and needs both
    // set again.
    loadingRoot.AddComponent<KeepAlive>();
    Widgets::Layer(loadingRoot, Widgets::LoadingOrder);
    loadingRoot.AddComponent<Image>(style::kOverlay);
    auto& loading = loadingRoot.AddComponent<LoadingUI>();
    auto& box = Widgets::Panel(loadingRoot, "LoadingBox", style::kPanel);
    box.GetComponent<RectTransform>()->Place({0.5f, 0.5f}, {280, 150});
    auto& label = Widgets::Label(box, "LoadingText", std::string(PermanentObjects::LoadingCaption), style::kFontBody,
                                 style::kText);
    label.SetAlignment(HAlign::Center);
    // Leaves 64 free at the bottom of the box for the dots, which reach from 32 to 50.
    label.Owner().GetComponent<RectTransform>()->Stretch(12, 64, 12, 16);
    for (int i = 0; i < 3; ++i) {
        auto& dot = Widgets::Panel(box, "Dot" + std::to_string(i), style::kGold, 9);
        // i - 1 gives -1, 0 and 1, so the dots stand at -36, 0 and 36 around the middle. They are
        // pushed from left to right, and that is their order in Dots.
        dot.GetComponent<RectTransform>()->Place({0.5f, 0}, {18, 18}, {static_cast<float>(i - 1) * 36, 32});
        loading.Dots.push_back(MakeHandle(*dot.GetComponent<Image>()));
    }
    // The veil starts hidden. PermanentObjects gets the root's handle to switch it and the label's
    // to change the note.
    loadingRoot.SetActive(false);
    objects.Loading = loadingRoot.GetHandle();
    objects.LoadingNote = MakeHandle(label);
}
