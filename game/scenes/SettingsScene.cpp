/*
 * Builds the settings screen in code and hands its parts to the controller. Build first creates
 * the root with its settingsSceneManager, then fills the content area from the top down with
 * headings, switch rows, the name row and the social buttons. The running offset top is shared by
 * the heading and row lambdas and by the code after them, so sections must be added in the order
 * they appear. The controller receives a handle to each widget it is to work with, and button
 * clicks come back to it through run.
 */
#include "game/scenes/SettingsScene.h"

#include <string>

#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Style.h"
#include "engine/ui/Toggle.h"
#include "game/scenes/MenuWidgets.h"
#include "game/shell/settingsSceneManager.h"
#include "game/ui/Palette.h"
#include "game/ui/Widgets.h"

namespace ui = engine::ui;
namespace style = engine::ui::style;
using engine::GameObject;

namespace {

constexpr ui::Color kSwitchOff{70, 84, 124, 255};
constexpr float kRowHeight = 76;
// Every section spends 34 + 2 on its heading and 76 + 8 on each row, so a change to either height
// moves all that follows.
constexpr float kHeading = 34;
constexpr std::size_t kMaxNameLength = 24;

using engine::MakeHandle;

// A row with its label on the right and a switch on the left: a rounded track whose
// knob-and-fill mark shows while the switch is on.
ui::Toggle& SwitchRow(GameObject& parent, const std::string& name, const std::string& label, float top) {
    auto& row = Widgets::Panel(parent, name + "Row", style::kPanel);
    MenuWidgets::Band(row, top, kRowHeight);
    // The row's background takes no pointer input, which leaves the track as the part of the row
    // that reacts to a press.
    row.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& text = Widgets::Label(row, name + "Label", label, style::kFontBody, style::kText);
    text.SetAlignment(ui::HAlign::Right, ui::VAlign::Middle);
    // The left inset of 150 keeps the text clear of the switch, which starts at 28 and is 104
    // wide, so it ends at 132.
    text.Owner().GetComponent<ui::RectTransform>()->Stretch(150, 0, 28, 0);

    auto& track = Widgets::Panel(row, name, kSwitchOff, 24);
    track.GetComponent<ui::RectTransform>()->Place({0, 0.5f}, {104, 48}, {28, 0}).SetPivot({0, 0.5f});
    auto& knobOff = Widgets::Panel(track, "Off", style::kTextMuted, 19);
    knobOff.GetComponent<ui::RectTransform>()->Place({0, 0.5f}, {38, 38}, {24, 0});
    knobOff.GetComponent<ui::Image>()->SetRaycastTarget(false);
    // The mark fills the whole track, the off knob included, so showing or hiding this one object
    // changes the complete picture. Its own knob sits 24 from the right edge, mirroring the off
    // knob's 24 from the left.
    auto& on = Widgets::Panel(track, "On", style::kSuccess, 24);
    on.GetComponent<ui::RectTransform>()->Stretch();
    on.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& knobOn = Widgets::Panel(on, "Knob", style::kText, 19);
    knobOn.GetComponent<ui::RectTransform>()->Place({1, 0.5f}, {38, 38}, {-24, 0});
    knobOn.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& toggle = track.AddComponent<ui::Toggle>(false);
    toggle.SetCheckmark(&on);
    return toggle;
}

}  // namespace

void SettingsScene::Build(engine::Scene& scene) {
    auto& root = scene.CreateObject("SettingsScene");
    Widgets::Layer(root, 0);
    auto& content = Widgets::ContentArea(root);
    auto& settings = root.AddComponent<settingsSceneManager>();
    // Button actions hold a handle instead of the pointer, so a click that arrives after the
    // controller is gone does nothing.
    engine::Handle<settingsSceneManager> self(&settings);
    // Wraps a controller method without arguments into an action that looks the controller up
    // again at each call.
    auto run = [self](void (settingsSceneManager::*op)()) {
        return [self, op] {
            if (auto* s = self.Get()) (s->*op)();
        };
    };

    auto& title = MenuWidgets::Line(content, "Title", "الإعدادات", 6, 52, style::kFontTitle, style::kGold);
    title.SetBold(true);

    // Sections top down, each a heading over its rows.
    float top = 62;
    // Writes a heading at top and moves top past it: the first stands at 62 and leaves 98 for the
    // row below.
    auto heading = [&](const char* name, const char* text) {
        MenuWidgets::Line(content, name, text, top, kHeading, style::kFontBody, style::kTextMuted)
            .SetAlignment(ui::HAlign::Right, ui::VAlign::Middle);
        top += kHeading + 2;
    };
    // Places a switch at top and moves top on by 84: the two sound switches stand at 98 and 182,
    // and the next heading follows at 266.
    auto row = [&](const char* name, const char* label) -> ui::Toggle& {
        auto& toggle = SwitchRow(content, name, label, top);
        top += kRowHeight + 8;
        return toggle;
    };
    heading("SoundsHeading", "الصوت");
    settings.MuteMusic = MakeHandle(row("MuteMusic", "كتم الموسيقى"));
    settings.MuteSound = MakeHandle(row("MuteSound", "كتم المؤثرات الصوتية"));
    heading("DisplayHeading", "العرض");
    settings.LargerText = MakeHandle(row("LargerText", "خط أكبر"));
    settings.EasternDigits = MakeHandle(row("EasternDigits", "الأرقام العربية المشرقية (١٢٣)"));

    // The name other players see, with its change button on the left.
    heading("NameHeading", "اسمك في اللعبة");
    auto& nameRow = Widgets::Panel(content, "NameRow", style::kPanel);
    MenuWidgets::Band(nameRow, top, kRowHeight);
    top += kRowHeight + 8;
    nameRow.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& name = Widgets::Label(nameRow, "FullnameText", "", style::kFontHeading, style::kText);
    name.SetBold(true).SetAlignment(ui::HAlign::Right, ui::VAlign::Middle);
    // The left inset of 196 leaves room for the change button, which covers 16 to 166 from the
    // left edge.
    name.Owner().GetComponent<ui::RectTransform>()->Stretch(196, 0, 28, 0);
    settings.FullnameText = MakeHandle(name);
    auto& change = MenuWidgets::ActionButton(nameRow, "ShowChangeNamePopup", "تغيير", style::kPrimary,
                                             run(&settingsSceneManager::ShowChangeNamePopup), style::kFontBody);
    change.Owner().GetComponent<ui::RectTransform>()->Place({0, 0.5f}, {150, 60}, {16, 0}).SetPivot({0, 0.5f});

    // The name input waits here, hidden, until the change dialog borrows it.
    auto& field = Widgets::Panel(root, "FullnameInput", style::kInputBack, 14);
    // Anchored to both sides with a width delta of 0, the field is as wide as whatever parent it
    // has at the time, and 72 high.
    field.GetComponent<ui::RectTransform>()->SetAnchors({0, 0.5f}, {1, 0.5f}).SetPivot({0.5f, 0.5f})
        .SetSizeDelta({0, 72});
    auto& placeholder = Widgets::Label(field, "Placeholder", "الاسم الجديد", style::kFontBody, style::kPlaceholder);
    placeholder.SetAlignment(ui::HAlign::Right);
    placeholder.Owner().GetComponent<ui::RectTransform>()->Stretch(16, 0, 16, 0);
    auto& value = Widgets::Label(field, "Value", "", style::kFontBody, style::kInputText);
    value.SetAlignment(ui::HAlign::Right);
    value.Owner().GetComponent<ui::RectTransform>()->Stretch(16, 0, 16, 0);
    auto& input = field.AddComponent<ui::InputField>();
    input.SetTextComponent(&value);
    input.SetPlaceholder(&placeholder);
    input.SetCharacterLimit(kMaxNameLength);
    // Hidden after its text, placeholder and limit are set, so it is ready to use as soon as it is
    // shown.
    field.SetActive(false);
    settings.FullnameInput = MakeHandle(input);

    // The social network: exactly one of the two is shown.
    heading("SocialHeading", "حساب الفيسبوك");
    auto& connect = MenuWidgets::ActionButton(content, "ConnectWithFacebook", "الدخول عبر الفيسبوك", palette::Facebook,
                                              run(&settingsSceneManager::LoginWithFacebook), style::kFontBody);
    // Both social buttons take the same band, at 626 with these sections, so top is not advanced
    // between them. Connect is the one visible at first; showing both would draw one over the
    // other.
    MenuWidgets::Band(connect.Owner(), top, 80);
    settings.ConnectWithFacebook = connect.Owner().GetHandle();
    auto& disconnect = MenuWidgets::ActionButton(content, "DisconnectFromFacebook", "الخروج من الفيسبوك",
                                                 style::kDanger, run(&settingsSceneManager::LogoutFromFacebook),
                                                 style::kFontBody);
    MenuWidgets::Band(disconnect.Owner(), top, 80);
    disconnect.Owner().SetActive(false);
    settings.DisconnectFromFacebook = disconnect.Owner().GetHandle();
}
