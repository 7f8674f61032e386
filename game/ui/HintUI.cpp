/*
 * Builds a pill with one line of text and runs the timer that hides it. Build makes the holder and
 * its children and leaves them hidden; Say sets the text and fills left_, and Update drains left_
 * until it hides the pill again. left_ alone decides whether the hint counts as shown.
 */
#include "game/ui/HintUI.h"

#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/Palette.h"
#include "game/ui/Widgets.h"

namespace ui = engine::ui;

HintUI& HintUI::Build(engine::GameObject& parent, std::string name) {
    auto& holder = Widgets::Rect(parent, name);
    holder.GetComponent<ui::RectTransform>()->Stretch();
    auto& hint = holder.AddComponent<HintUI>();
    auto& pill = Widgets::Panel(holder, name + "Pill", palette::Money, palette::Corner);
    pill.GetComponent<ui::RectTransform>()->Stretch();
    pill.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& line = Widgets::Label(pill, name + "Text", "", ui::style::kFontSmall, palette::TextOnLight);
    line.SetBold(true);
    line.Owner().GetComponent<ui::RectTransform>()->Stretch(12, 2, 12, 2);
    line.SetShaping(ui::Shaping::Always).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    hint.Line = engine::Handle<ui::Text>(&line);
    // Comes after the pill exists, because SetShown only reaches the children present when it
    // runs.
    hint.SetShown(false);
    return hint;
}

void HintUI::Say(const std::string& text) {
    // An empty text changes nothing: a hint already showing keeps its words and its remaining
    // time.
    if (text.empty()) return;
    if (auto* line = Line.Get()) line->SetText(text);
    left_ = ShowSeconds;
    SetShown(true);
}

void HintUI::Update(float dt) {
    // Once the time has run out this returns early, so the children are switched off once per
    // showing.
    if (left_ <= 0) return;
    left_ -= dt;
    if (left_ <= 0) SetShown(false);
}

void HintUI::SetShown(bool on) {
    // The pill and its text go; this object stays on to count the time.
    for (std::size_t i = 0; i < Owner().ChildCount(); ++i) Owner().Child(i)->SetActive(on);
}

std::optional<platform::Json> HintUI::Field(std::string_view name) const {
    if (name == "shown") return platform::Json(IsShown());
    if (name == "text") return Line ? platform::Json(Line->Logical()) : platform::Json(nullptr);
    return std::nullopt;
}
