#include "game/social/FriendsChallangeTypeUI.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Style.h"
#include "engine/ui/Text.h"
#include "game/ui/Widgets.h"

namespace ui = engine::ui;
namespace style = engine::ui::style;

void FriendsChallangeTypeUI::Show() {
    Owner().SetActive(true);
    if (auto* button = NormalChallange.Get()) button->OnClick.Clear();
    if (auto* button = DoubleChallange.Get()) button->OnClick.Clear();
}

void FriendsChallangeTypeUI::Hide() { Owner().SetActive(false); }

namespace {

// One choice: a button with its caption and, under it, what the choice means.
ui::Button& Choice(engine::GameObject& panel, const char* name, const char* caption, const char* hint,
                   ui::Color color, float y) {
    auto& button = Widgets::Button(panel, name, caption, color, style::kFontHeading);
    button.Owner().GetComponent<ui::RectTransform>()->Place({0.5f, 1}, {380, style::kButtonHeight}, {0, y})
        .SetPivot({0.5f, 1});
    auto& note = Widgets::Label(panel, std::string(name) + "Hint", hint, style::kFontSmall, style::kTextMuted);
    note.SetAlignment(ui::HAlign::Center);
    note.Owner().GetComponent<ui::RectTransform>()->Place({0.5f, 1}, {400, 40}, {0, y - style::kButtonHeight - 4})
        .SetPivot({0.5f, 1});
    return button;
}

}  // namespace

FriendsChallangeTypeUI& FriendsChallangeTypeUI::Build(engine::GameObject& parent) {
    auto& veil = Widgets::Rect(parent, "FriendsChallangeType");
    veil.GetComponent<ui::RectTransform>()->Stretch();
    veil.AddComponent<ui::Image>(style::kOverlay);
    auto& panel = Widgets::Panel(veil, "ChallangeTypePanel", style::kPanel);
    panel.GetComponent<ui::RectTransform>()->Place({0.5f, 0.5f}, {460, 420});
    auto& title = Widgets::Label(panel, "ChallangeTypeTitle", "اختر نوع التحدي", style::kFontHeading, style::kGold);
    title.SetBold(true).SetAlignment(ui::HAlign::Center);
    title.Owner().GetComponent<ui::RectTransform>()->Place({0.5f, 1}, {420, 64}, {0, -20}).SetPivot({0.5f, 1});
    auto& normal = Choice(panel, "NormalChallange", "تحدي عادي", "الفائز يربح دنانير بعدد إجاباته الصحيحة",
                          style::kPrimary, -104);
    auto& twice = Choice(panel, "DoubleChallange", "تحدي مضاعف", "الربح والخسارة مضاعفان", style::kGold, -252);
    if (auto* caption = Widgets::Caption(twice.Owner())) caption->SetColor(style::kOptionText);

    auto& ui = veil.AddComponent<FriendsChallangeTypeUI>();
    ui.NormalChallange = engine::Handle<engine::ui::Button>(&normal);
    ui.DoubleChallange = engine::Handle<engine::ui::Button>(&twice);
    veil.SetActive(false);
    return ui;
}
