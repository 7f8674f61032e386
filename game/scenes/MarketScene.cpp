/*
 * Puts together the market's widget trees in code: the page itself and the pieces that fill it.
 * RegisterTemplates ties builder functions to template names taken from MarketManager, while Build
 * lays out two title lines and an empty body and gives that body to the MarketManager component on
 * the scene's root. The entry builders start from EntryFrame, which makes the common row and
 * returns pointers to its parts; the builder then adds its own script component and stores the
 * parts in it as handles. The icons are composed of rounded colour panels and text.
 */
#include "game/scenes/MarketScene.h"

#include <string>

#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/ui/ClipPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Style.h"
#include "game/market/MarketActionPackUIScript.h"
#include "game/market/MarketManager.h"
#include "game/market/MarketVirtualCurrencyPackUIScript.h"
#include "game/market/VirtualCurrencyPackUIScript.h"
#include "game/scenes/MenuWidgets.h"
#include "game/ui/Palette.h"
#include "game/ui/Widgets.h"

namespace ui = engine::ui;
namespace style = engine::ui::style;
using engine::GameObject;

namespace {

// The icon and the button are centred vertically in this height: the 88 icon leaves 12 above and
// below, the 76 high button leaves 18.
constexpr float kEntryHeight = 112;
constexpr float kIconSize = 88;
constexpr float kBuyWidth = 176;
constexpr ui::Color kCoinEdge{196, 136, 20, 255};
constexpr ui::Color kCoinShine{255, 236, 160, 255};
constexpr ui::Color kShineGlow{255, 220, 110, 70};
constexpr ui::Color kVideoRed{214, 48, 64, 255};
constexpr ui::Color kEntryBand{44, 62, 112, 255};

using engine::MakeHandle;

// One coin: a gold disc with a darker rim and a light spot, at (x, y) from the icon's centre.
void Coin(GameObject& parent, const std::string& name, float size, ui::Vec2 at) {
    // A corner radius of half the side turns the square panel into a disc. The coin is also used
    // inside a button, in VirtualPackEntry, so none of its discs may take the pointer.
    auto& rim = Widgets::Panel(parent, name, kCoinEdge, size / 2);
    rim.GetComponent<ui::RectTransform>()->Place({0.5f, 0.5f}, {size, size}, at);
    rim.GetComponent<ui::Image>()->SetRaycastTarget(false);
    // The face is inset by 4 on all sides, so its radius shrinks by 4 too: a coin of 46 gets a
    // face 38 wide with radius 19, still a full circle.
    auto& face = Widgets::Panel(rim, "Face", style::kGold, size / 2 - 4);
    face.GetComponent<ui::RectTransform>()->Stretch(4, 4, 4, 4);
    face.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& spot = Widgets::Panel(face, "Spot", kCoinShine, size / 10);
    // Anchors count from the bottom left, so (0.32, 0.7) is up and to the left of the middle.
    spot.GetComponent<ui::RectTransform>()->Place({0.32f, 0.7f}, {size / 5, size / 5});
    spot.GetComponent<ui::Image>()->SetRaycastTarget(false);
}

// A pile of coins, bigger for the bigger packs.
void CoinPile(GameObject& root, int coins) {
    root.AddComponent<ui::RectTransform>();
    static constexpr ui::Vec2 kAt[] = {{0, -8}, {-16, 6}, {16, 6}, {0, 20}};
    // The second test keeps i inside kAt, so asking for more than four coins still draws four, and
    // zero draws none. A single coin is larger (60 against 46) and centred instead of using the
    // table's first place.
    for (int i = 0; i < coins && i < 4; ++i)
        Coin(root, "Coin" + std::to_string(i), coins == 1 ? 60 : 46, coins == 1 ? ui::Vec2{0, 0} : kAt[i]);
}

// Unlike the smaller piles this one has a glow behind it and an animation clip, so it has its own
// builder instead of a count passed to CoinPile.
void Gold4Icon(GameObject& root) {
    root.AddComponent<ui::RectTransform>();
    auto& shine = Widgets::Panel(root, "Shine", kShineGlow, kIconSize / 2);
    // Negative insets push the glow 6 past the icon's edge on all sides.
    shine.GetComponent<ui::RectTransform>()->Stretch(-6, -6, -6, -6);
    shine.GetComponent<ui::Image>()->SetRaycastTarget(false);
    // The coins hang under an object of their own, so the clip player added to it below is not on
    // the shine or on the icon's root.
    auto& pile = Widgets::Rect(root, "Pile");
    pile.GetComponent<ui::RectTransform>()->Stretch();
    static constexpr ui::Vec2 kAt[] = {{-18, -12}, {18, -12}, {0, -4}, {-10, 12}, {14, 14}};
    // The loop's limit has to match the five places in kAt; change both together.
    for (int i = 0; i < 5; ++i) Coin(pile, "Coin" + std::to_string(i), 44, kAt[i]);
    // Off in the template; the market switches it on for this pack.
    pile.AddComponent<ui::ClipPlayer>("Pulse").SetEnabled(false);
}

// A rounded square with a short word: the icon of an action.
void ActionIcon(GameObject& root, ui::Color color, const char* word) {
    root.AddComponent<ui::RectTransform>();
    auto& square = Widgets::Panel(root, "Square", color, 18);
    square.GetComponent<ui::RectTransform>()->Stretch(6, 6, 6, 6);
    square.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& text = Widgets::Label(square, "Word", word, style::kFontHeading, style::kText);
    text.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    // The label has to fill the square, because its centred alignment works within its own
    // rectangle.
    text.Owner().GetComponent<ui::RectTransform>()->Stretch();
}

// A video camera on a red square: the body and, to its left, the lens hood.
void VideoIcon(GameObject& root) {
    root.AddComponent<ui::RectTransform>();
    auto& square = Widgets::Panel(root, "Square", kVideoRed, 18);
    square.GetComponent<ui::RectTransform>()->Stretch(6, 6, 6, 6);
    square.GetComponent<ui::Image>()->SetRaycastTarget(false);
    // Measured from the square's middle, the body covers x from -6 to 14 and the lens from -15 to
    // -7. That leaves a gap of 1 between them and keeps the whole shape nearly centred.
    auto& body = Widgets::Panel(square, "Body", style::kText, 4);
    body.GetComponent<ui::RectTransform>()->Place({0.5f, 0.5f}, {20, 16}, {4, 0});
    body.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& lens = Widgets::Panel(square, "Lens", style::kText, 2);
    lens.GetComponent<ui::RectTransform>()->Place({0.5f, 0.5f}, {8, 12}, {-11, 0});
    lens.GetComponent<ui::Image>()->SetRaycastTarget(false);
}

// The parts every entry has, right to left: the pack's icon, the amount with its caption,
// and the button on the left. Returns the icon slot.
struct EntryParts {
    // These point into the tree EntryFrame has just built and own nothing. The builders turn them
    // into handles at once, and the struct does not outlive the builder's call.
    GameObject* icon;
    ui::Text* amount;
    ui::Text* caption;
    ui::Button* button;
};

// Store and virtual packs pass an empty button caption, since they hand that text to their script
// as the price; the action entry passes a fixed word.
EntryParts EntryFrame(GameObject& root, const std::string& buttonCaption, ui::Color buttonColor) {
    auto& rect = root.AddComponent<ui::RectTransform>();
    // Anchored to the parent's top edge with a width delta of 0: the entry is as wide as its
    // parent and keeps its fixed height.
    rect.SetAnchors({0, 1}, {1, 1}).SetPivot({0.5f, 1}).SetSizeDelta({0, kEntryHeight});
    root.AddComponent<ui::Image>(kEntryBand).SetCornerRadius(style::kPanelRadius).SetRaycastTarget(false);

    auto& icon = Widgets::Rect(root, "IconObject");
    icon.GetComponent<ui::RectTransform>()->Place({1, 0.5f}, {kIconSize, kIconSize}, {-16, 0});
    // The one-coin picture is built straight into the slot, while the piles of two, three and more
    // coins are templates registered under their own names.
    CoinPile(Widgets::Rect(icon, "Gold1"), 1);

    auto& amount = Widgets::Label(root, "AmountObject", "0", style::kFontTitle, style::kGold);
    amount.SetBold(true).SetAlignment(ui::HAlign::Right, ui::VAlign::Middle);
    // The button ends at 16 + 176 = 192 from the left, so starting the text at 204 leaves 12 free.
    // Vertically the amount gets about 40 to 106 of the 112 and the caption 8 to 45; the boxes
    // overlap a little, but each text is centred in its own.
    amount.Owner().GetComponent<ui::RectTransform>()->SetAnchors({0, 0.36f}, {1, 1}).SetOffsetMin({kBuyWidth + 28, 0});
    amount.Owner().GetComponent<ui::RectTransform>()->SetOffsetMax({-(kIconSize + 32), -6});
    auto& caption = Widgets::Label(root, "CaptionObject", "", style::kFontSmall, style::kTextMuted);
    caption.SetAlignment(ui::HAlign::Right, ui::VAlign::Middle);
    caption.Owner().GetComponent<ui::RectTransform>()->SetAnchors({0, 0}, {1, 0.4f}).SetOffsetMin({kBuyWidth + 28, 8});
    caption.Owner().GetComponent<ui::RectTransform>()->SetOffsetMax({-(kIconSize + 32), 0});

    auto& button = Widgets::Button(root, "Button", buttonCaption, buttonColor, style::kFontBody);
    button.Owner().GetComponent<ui::RectTransform>()->Place({0, 0.5f}, {kBuyWidth, 76}, {16, 0}).SetPivot({0, 0.5f});
    return {&icon, &amount, &caption, &button};
}

void StorePackEntry(GameObject& root) {
    auto parts = EntryFrame(root, "", style::kSuccess);
    auto& entry = root.AddComponent<MarketVirtualCurrencyPackUIScript>();
    entry.IconObject = parts.icon->GetHandle();
    entry.AmountObject = MakeHandle(*parts.amount);
    entry.CaptionObject = MakeHandle(*parts.caption);
    entry.Button = MakeHandle(*parts.button);
    // The button's own caption serves as the price text. If the button has none, PriceObject
    // simply stays unset.
    if (auto* price = Widgets::Caption(parts.button->Owner())) {
        price->SetBold(true);
        entry.PriceObject = MakeHandle(*price);
    }
}

void VirtualPackEntry(GameObject& root) {
    auto parts = EntryFrame(root, "", style::kPrimary);
    auto& entry = root.AddComponent<VirtualCurrencyPackUIScript>();
    entry.IconObject = parts.icon->GetHandle();
    entry.AmountObject = MakeHandle(*parts.amount);
    // Mind the names: the caption under the amount goes to OtherCaptionObject here, while
    // CaptionObject is the small text inside the button, made further down.
    entry.OtherCaptionObject = MakeHandle(*parts.caption);
    entry.Button = MakeHandle(*parts.button);
    // The price inside the button: "x", the number, and the paying currency's coin.
    auto& button = parts.button->Owner();
    if (auto* price = Widgets::Caption(button)) {
        // Keeps 52 free on the left for the coin and 44 on the right for the small text, which
        // leaves 80 of the button's 176 for the number.
        price->Owner().GetComponent<ui::RectTransform>()->Stretch(52, 0, 44, 0);
        entry.PriceObject = MakeHandle(*price);
    }
    auto& times = Widgets::Label(button, "CaptionObject", "", style::kFontSmall, style::kText);
    times.Owner().GetComponent<ui::RectTransform>()->Place({1, 0.5f}, {32, 40}, {-12, 0});
    entry.CaptionObject = MakeHandle(times);
    auto& other = Widgets::Rect(button, "OtherIconObject");
    other.GetComponent<ui::RectTransform>()->Place({0, 0.5f}, {40, 40}, {26, 0});
    CoinPile(Widgets::Rect(other, "Coin"), 1);
    entry.OtherIconObject = other.GetHandle();
}

void ActionEntry(GameObject& root) {
    auto parts = EntryFrame(root, "مجاناً", style::kGold);
    // The button is gold, so its word is given the option text colour. No price handle is passed
    // on: the caption set here, "free", is the one the entry starts with.
    if (auto* caption = Widgets::Caption(parts.button->Owner())) {
        caption->SetColor(style::kOptionText);
        caption->SetBold(true);
    }
    auto& entry = root.AddComponent<MarketActionPackUIScript>();
    entry.IconObject = parts.icon->GetHandle();
    entry.AmountObject = MakeHandle(*parts.amount);
    entry.CaptionObject = MakeHandle(*parts.caption);
    entry.Button = MakeHandle(*parts.button);
    // The action's own mark sits on the coin, at its lower corner.
    auto& action = Widgets::Rect(*parts.icon, "ActionIconObject");
    action.GetComponent<ui::RectTransform>()->Place({0, 0}, {52, 52}, {-8, -8});
    // The slot is empty at this point; the marks themselves are the separate VideoIcon and
    // FacebookIcon templates.
    entry.ActionIconObject = action.GetHandle();
}

}  // namespace

void MarketScene::RegisterTemplates(engine::SceneManager& scenes) {
    scenes.RegisterTemplate(std::string(MarketManager::MarketVirtualCurrencyPack), &StorePackEntry);
    scenes.RegisterTemplate(std::string(MarketManager::VirtualCurrencyPack), &VirtualPackEntry);
    scenes.RegisterTemplate(std::string(MarketManager::MarketActionPackUI), &ActionEntry);
    // A builder receives just the object to fill, so small lambdas supply the number of coins.
    // They capture nothing.
    scenes.RegisterTemplate(std::string(MarketManager::Gold2), [](GameObject& o) { CoinPile(o, 2); });
    scenes.RegisterTemplate(std::string(MarketManager::Gold3), [](GameObject& o) { CoinPile(o, 3); });
    scenes.RegisterTemplate(std::string(MarketManager::Gold4), &Gold4Icon);
    scenes.RegisterTemplate(std::string(MarketManager::VideoIcon), &VideoIcon);
    scenes.RegisterTemplate(std::string(MarketManager::FacebookIcon),
                            [](GameObject& o) { ActionIcon(o, palette::Facebook, "f"); });
}

void MarketScene::Build(engine::Scene& scene) {
    auto& root = scene.CreateObject("MarketScene");
    Widgets::Layer(root, 0);
    auto& content = Widgets::ContentArea(root);
    auto& title = MenuWidgets::Line(content, "Title", "المتجر", 10, 56, style::kFontTitle, style::kGold);
    title.SetBold(true);
    MenuWidgets::Line(content, "Subtitle", "زد رصيدك من الدنانير", 66, 36, style::kFontBody, style::kTextMuted);
    // The lines above stack without a gap: the title covers 10 to 66 and the subtitle 66 to 102.
    // The body starts at 116 and reaches 6 further out at both sides than the lines do.
    auto& body = Widgets::Rect(content, "MarketBody");
    MenuWidgets::Band(body, 116, 600, style::kMargin - 6);
    // The component is added before its field is set, so code that runs during AddComponent would
    // still find MarketBody empty.
    auto& market = root.AddComponent<MarketManager>();
    market.MarketBody = body.GetHandle();
}
