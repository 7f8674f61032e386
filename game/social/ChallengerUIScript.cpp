/*
 * Builds the challenger's card from nested widgets, then puts two components on its root: a
 * QuizProfile with handles to the name text and the picture, and the script that points to that
 * profile. Code holding the script can thus fill in a challenger without searching the hierarchy.
 */
#include "game/social/ChallengerUIScript.h"

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Style.h"
#include "game/ui/Widgets.h"

namespace ui = engine::ui;
namespace style = engine::ui::style;

ChallengerUIScript& ChallengerUIScript::Build(engine::GameObject& parent) {
    // It fills the dialog's place for lent widgets, which sets it across the dialog.
    auto& card = Widgets::Panel(parent, "Challenger", style::kPanelDark, 20);
    card.GetComponent<ui::RectTransform>()->Stretch();
    card.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& frame = Widgets::Panel(card, "ChallengerFrame", style::kGold, 40);
    // The radius of 40 is half the 80-unit side, which makes the frame a circle. Ground and
    // picture are inset by 4 on each side, so they measure 72 and take radius 36, leaving a gold
    // ring 4 units wide.
    frame.GetComponent<ui::RectTransform>()->Place({1, 0.5f}, {80, 80}, {-10, 0}).SetPivot({1, 0.5f});
    frame.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& ground = Widgets::Panel(frame, "ChallengerGround", style::kPanel, 36);
    ground.GetComponent<ui::RectTransform>()->Stretch(4, 4, 4, 4);
    ground.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& picture = Widgets::Rect(frame, "ChallengerImage");
    picture.GetComponent<ui::RectTransform>()->Stretch(4, 4, 4, 4);
    auto& image = picture.AddComponent<ui::Image>(ui::Color{255, 255, 255, 255}, false);
    image.SetPicture(Widgets::AvatarPicture()).SetPreserveAspect(true).SetCornerRadius(36);
    auto& name = Widgets::Label(card, "ChallengerName", "", style::kFontHeading, style::kText);
    name.SetBold(true).SetAlignment(ui::HAlign::Right, ui::VAlign::Middle);
    // The frame reaches 10 + 80 = 90 units in from the right edge, so the inset of 104 leaves a
    // gap of 14 between name and picture.
    name.Owner().GetComponent<ui::RectTransform>()->Stretch(16, 0, 104, 0);

    auto& profile = card.AddComponent<QuizProfile>();
    profile.Name = engine::Handle<ui::Text>(&name);
    profile.Image = engine::Handle<ui::Image>(&image);
    auto& script = card.AddComponent<ChallengerUIScript>();
    script.Profile = engine::Handle<QuizProfile>(&profile);
    card.SetActive(false);
    return script;
}
