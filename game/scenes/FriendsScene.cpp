/*
 * Builds the friends screen: a title, a help button, two status lines, a scrolling list and the
 * panel for choosing a challenge type. The list starts without cards; Build hands the manager the
 * list's content object, a card height and BuildCard as the template for filling it. Each card
 * carries its own FriendUIScript, which its two buttons call, while the help button calls the
 * manager. A ChallengesScript on the root runs beside them.
 */
#include "game/scenes/FriendsScene.h"

#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Style.h"
#include "game/friends/FriendUIScript.h"
#include "game/friends/FriendsSceneManage.h"
#include "game/scenes/MenuWidgets.h"
#include "game/scenes/SocialListWidgets.h"
#include "game/social/ChallengesScript.h"
#include "game/social/FriendsChallangeTypeUI.h"
#include "game/ui/FitWidth.h"
#include "game/ui/Palette.h"
#include "game/ui/Widgets.h"

namespace ui = engine::ui;
namespace style = engine::ui::style;
using engine::GameObject;

namespace {

// Passed to the manager as the height of a card, and the fixed offsets in BuildCard rely on it, so
// a change here means checking both.
constexpr float kCardHeight = 124;
constexpr float kAvatar = 76;
constexpr float kListTop = 78;

using engine::MakeHandle;

// One card, right to left: the picture, the name over the state (a coloured dot and its
// word), and on the left the challenge button with the invitation button under it.
FriendUIScript& BuildCard(GameObject& card) {
    auto& script = card.AddComponent<FriendUIScript>();
    // The button callbacks outlive this function, so they capture a handle to the card's script
    // and do nothing if it no longer leads to one.
    engine::Handle<FriendUIScript> self(&script);
    auto& band = Widgets::Panel(card, "Card", palette::Panel, palette::Corner);
    // The 6-unit margins leave 124 - 12 = 112 for the visible band and put a gap of 12 between
    // neighbouring cards.
    band.GetComponent<ui::RectTransform>()->Stretch(0, 6, 0, 6);
    band.GetComponent<ui::Image>()->SetRaycastTarget(false);

    script.Image = MakeHandle(SocialListWidgets::Avatar(band, kAvatar, 16));

    // Comes to 114, the distance from the band's right edge at which the text begins, clear of the
    // picture. The name, the dot and the state word are all measured from it, so they move
    // together if the avatar's size changes.
    constexpr float textRight = 16 + kAvatar + 6 + 16;
    auto& name = Widgets::Label(band, "Fullname", "", style::kFontBody, style::kText);
    name.SetBold(true).SetAlignment(ui::HAlign::Right, ui::VAlign::Middle);
    // The buttons end at 16 + 150 = 166 from the left, so an inset of 190 keeps 24 units between
    // them and the name. The state text uses the same inset.
    name.Owner().GetComponent<ui::RectTransform>()->SetAnchors({0, 0.5f}, {1, 1}).SetOffsetMin({190, 0});
    name.Owner().GetComponent<ui::RectTransform>()->SetOffsetMax({-textRight, -8});
    FitWidth::Keep(name);
    script.Fullname = MakeHandle(name);

    // A corner of 8 on a 16-unit square makes it a round dot.
    auto& dot = Widgets::Panel(band, "StatusImage", style::kTextMuted, 8);
    dot.GetComponent<ui::RectTransform>()->Place({1, 0.5f}, {16, 16}, {-textRight - 8, -24});
    dot.GetComponent<ui::Image>()->SetRaycastTarget(false);
    script.StatusImage = MakeHandle(*dot.GetComponent<ui::Image>());
    auto& status = Widgets::Label(band, "StatusText", "", style::kFontSmall, style::kTextMuted);
    status.SetAlignment(ui::HAlign::Right, ui::VAlign::Middle);
    status.Owner().GetComponent<ui::RectTransform>()->SetAnchors({0, 0}, {1, 0.5f}).SetOffsetMin({190, 8});
    // The further 26 units put the word's right edge at -140, to the left of the dot placed at
    // -122.
    status.Owner().GetComponent<ui::RectTransform>()->SetOffsetMax({-textRight - 26, 0});
    script.StatusText = MakeHandle(status);

    auto& challenge = MenuWidgets::ActionButton(band, "ChallangeButton", "تحدي", palette::Action, [self] {
        if (auto* c = self.Get()) c->SendChallenge();
    });
    // Heights are measured from the band's middle: this button spans -9 to 45 and the invitation
    // spans -49 to -11. That leaves 2 units between them and keeps both inside the band's 56
    // either way.
    challenge.Owner().GetComponent<ui::RectTransform>()->Place({0, 0.5f}, {150, 54}, {16, 18}).SetPivot({0, 0.5f});
    Widgets::AddIcon(challenge, Icon::Swords, Widgets::IconPlace::Leading, 34);
    script.ChallangeButton = MakeHandle(challenge);
    auto& invite = MenuWidgets::ActionButton(band, "SendFacebookNotification", "دعوة", palette::Facebook,
                                             [self] {
                                                 if (auto* c = self.Get()) c->SendFacebookNotification();
                                             },
                                             style::kFontSmall);
    invite.Owner().GetComponent<ui::RectTransform>()->Place({0, 0.5f}, {150, 38}, {16, -30}).SetPivot({0, 0.5f});
    return script;
}

}  // namespace

void FriendsScene::Build(engine::Scene& scene) {
    auto& root = scene.CreateObject("FriendsScene");
    Widgets::Layer(root, 0);
    auto& manager = root.AddComponent<FriendsSceneManage>();
    engine::Handle<FriendsSceneManage> self(&manager);

    auto& content = Widgets::ContentArea(root, "Content", Widgets::Fit::Reflow);
    Widgets::Title(content, "تحدي الأصدقاء", Icon::Friends);
    SocialListWidgets::CornerButton(content, "ShowDescription", "؟", [self] {
        if (auto* m = self.Get()) m->ShowDescription();
    });

    auto& fetching = MenuWidgets::Line(content, "FetchingFriendsObject", "جارٍ جلب قائمة أصدقائك...", 260, 60,
                                       style::kFontBody, style::kTextMuted);
    manager.FetchingFriendsObject = fetching.Owner().GetHandle();
    auto& none = MenuWidgets::Line(content, "NoFriendsFoundObject",
                                   "لا يوجد أصدقاء يلعبون حالياً، ادعُ أصدقاءك من الفيسبوك للعب معك", 240, 120,
                                   style::kFontBody, style::kTextMuted);
    manager.NoFriendsFoundObject = none.Owner().GetHandle();

    auto& scroll = SocialListWidgets::ScrollArea(content, "FriendsList", kListTop, 8);
    // The handle is to the scrolled content, not to the scroll area around it, and the object is
    // renamed to match the manager's field.
    manager.FriendsListObject = scroll.Content()->Owner().GetHandle();
    manager.FriendsListObject->SetName("FriendsListObject");
    manager.CardHeight = kCardHeight;
    // A plain function pointer: BuildCard captures nothing from this scene and works only on the
    // card object it is given.
    manager.FriendCardTemplate = &BuildCard;

    // Friends' challenges to the player are looked for here too.
    root.AddComponent<ChallengesScript>();

    auto& choice = FriendsChallangeTypeUI::Build(root);
    engine::Handle<FriendsChallangeTypeUI> panel(&choice);
    // The cancel button is added only if the panel has a child of this name. Without one the panel
    // is still handed to the manager below, just without this button.
    if (auto* box = choice.Owner().FindChild("ChallangeTypePanel"))
        SocialListWidgets::CornerButton(*box, "CancelChallengeType", "×", [panel] {
            if (auto* p = panel.Get()) p->Hide();
        });
    manager.ChallengeTypePanel = MakeHandle(choice);
}
