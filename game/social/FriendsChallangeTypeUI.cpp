/*
 * Builds and runs the panel that offers two kinds of challenge, each a button with a hint below
 * it. Build creates the widgets once under a full-size veil and leaves them hidden; Show and Hide
 * then switch the veil, which carries the panel with it. The component does not act on a press
 * itself: what a choice does comes from the handlers its caller adds after each Show.
 */
#include "game/social/FriendsChallangeTypeUI.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Style.h"
#include "engine/ui/Text.h"
#include "game/ui/Palette.h"
#include "game/ui/Widgets.h"

namespace ui = engine::ui;
namespace style = engine::ui::style;

// The panel is reused, so a handler left from an earlier opening would run beside the new one and
// act on the earlier choice of friend. Handlers added before this call are lost.
void FriendsChallangeTypeUI::Show() {
    Owner().SetActive(true);
    if (auto* button = NormalChallange.Get()) button->OnClick.Clear();
    if (auto* button = DoubleChallange.Get()) button->OnClick.Clear();
}

void FriendsChallangeTypeUI::Hide() { Owner().SetActive(false); }

namespace {

// One choice: a button with its caption and, under it, what the choice means.
ui::Button& Choice(engine::GameObject& panel, const char* name, const char* caption, const char* hint,
                   ui::Color color, Icon icon, float y) {
    auto& button = Widgets::Button(panel, name, caption, color, style::kFontHeading);
    Widgets::AddIcon(button, icon, Widgets::IconPlace::Leading, 44);
    // Anchor and pivot are both at the top centre, so y is the distance from the panel's top edge
    // to the button's, counted downwards as a negative number.
    button.Owner().GetComponent<ui::RectTransform>()->Place({0.5f, 1}, {380, style::kButtonHeight}, {0, y})
        .SetPivot({0.5f, 1});
    auto& note = Widgets::Label(panel, std::string(name) + "Hint", hint, style::kFontSmall, style::kTextMuted);
    note.SetAlignment(ui::HAlign::Center);
    // The hint starts 4 units under the button and is 40 high, so a choice takes kButtonHeight +
    // 44 units in all. The two choices start at -104 and -252, 148 apart, and a taller button or
    // hint has to fit in that distance.
    note.Owner().GetComponent<ui::RectTransform>()->Place({0.5f, 1}, {400, 40}, {0, y - style::kButtonHeight - 4})
        .SetPivot({0.5f, 1});
    return button;
}

}  // namespace

FriendsChallangeTypeUI& FriendsChallangeTypeUI::Build(engine::GameObject& parent) {
    auto& veil = Widgets::Rect(parent, "FriendsChallangeType");
    veil.GetComponent<ui::RectTransform>()->Stretch();
    veil.AddComponent<ui::Image>(style::kOverlay);
    auto& panel = Widgets::Panel(veil, "ChallangeTypePanel", palette::Panel);
    panel.GetComponent<ui::RectTransform>()->Place({0.5f, 0.5f}, {460, 420});
    // Titled as the dialogs are: gold words on a dark band.
    auto& band = Widgets::Panel(panel, "ChallangeTypeBand", palette::PanelDark);
    // The band is anchored to both top corners and 24 narrower than the panel, 460 - 24 = 436,
    // which leaves 12 on each side. It ends 12 + 72 = 84 below the top, 20 above the first button.
    band.GetComponent<ui::RectTransform>()->SetAnchors({0, 1}, {1, 1}).SetPivot({0.5f, 1}).SetSizeDelta({-24, 72})
        .SetAnchoredPosition({0, -12});
    band.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& title = Widgets::Label(panel, "ChallangeTypeTitle", "اختر نوع التحدي", style::kFontHeading, palette::Money);
    title.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    title.Owner().GetComponent<ui::RectTransform>()->Place({0.5f, 1}, {300, 72}, {0, -12}).SetPivot({0.5f, 1});
    auto& normal = Choice(panel, "NormalChallange", "تحدي عادي", "الفائز يربح دنانير بعدد إجاباته الصحيحة",
                          palette::Secondary, Icon::Swords, -104);
    auto& twice = Choice(panel, "DoubleChallange", "تحدي مضاعف", "الربح والخسارة مضاعفان", palette::Double,
                         Icon::DoubleSwords, -252);

    auto& ui = veil.AddComponent<FriendsChallangeTypeUI>();
    ui.NormalChallange = engine::Handle<engine::ui::Button>(&normal);
    ui.DoubleChallange = engine::Handle<engine::ui::Button>(&twice);
    veil.SetActive(false);
    return ui;
}
