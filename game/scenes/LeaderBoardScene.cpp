/*
 * Builds the leaderboard as one panel with a rank band over a recycling list. Build makes the
 * fixed widgets and hands them to the LeaderBoard component as handles, while BuildRow goes to the
 * list as its row builder. A row gets only placeholder texts here; its LeaderBoardRowItem holds
 * the handles through which real values can be put in. Closing runs through HidePanel, and the
 * hidden event then leads to the main scene.
 */
#include "game/scenes/LeaderBoardScene.h"

#include "engine/Scene.h"
#include "engine/ui/RecyclingList.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Style.h"
#include "game/friends/LeaderBoard.h"
#include "game/friends/LeaderBoardDataManager.h"
#include "game/friends/LeaderBoardRowItem.h"
#include "game/scenes/MenuWidgets.h"
#include "game/scenes/SocialListWidgets.h"
#include "game/shell/SceneLoader.h"
#include "game/ui/BackButtonPress.h"
#include "game/ui/FitWidth.h"
#include "game/ui/Palette.h"
#include "game/ui/Widgets.h"

namespace ui = engine::ui;
namespace style = engine::ui::style;
using engine::GameObject;

namespace {

constexpr float kRowHeight = 88;
constexpr float kRankTop = 74;
constexpr float kRankHeight = 76;
// 74 + 76 + 14 = 164: the list starts 14 under the rank band and follows it when either value
// changes.
constexpr float kListTop = kRankTop + kRankHeight + 14;
constexpr float kAvatar = 60;

using engine::MakeHandle;

// One row, right to left: the rank in a gold disc, the picture, the name, and the record
// at the left end.
void BuildRow(GameObject& row) {
    auto& band = Widgets::Panel(row, "Band", palette::Panel, palette::Corner);
    // Insets of 5 above and below make the band 78 high in a row of 88 and leave 10 between
    // neighbouring bands.
    band.GetComponent<ui::RectTransform>()->Stretch(0, 5, 0, 5);
    auto& item = row.AddComponent<LeaderBoardRowItem>();
    item.Band = MakeHandle(*band.GetComponent<ui::Image>());

    auto& disc = Widgets::Panel(band, "OrderBadge", palette::Money, 24);
    disc.GetComponent<ui::RectTransform>()->Place({1, 0.5f}, {64, 48}, {-12, 0}).SetPivot({1, 0.5f});
    disc.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& order = Widgets::Label(disc, "OrderText", "0", style::kFontBody, palette::TextOnMoney);
    order.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    order.Owner().GetComponent<ui::RectTransform>()->Stretch();
    item.OrderText = MakeHandle(order);

    auto& picture = SocialListWidgets::Avatar(band, kAvatar, 88);
    item.Image = MakeHandle(picture);
    item.MakeImage = &Widgets::AvatarImage;
    // The mask is optional: without an AvatarMask child the item's handle stays unset. The lookup
    // goes by child names, so these must match what SocialListWidgets::Avatar makes.
    if (auto* mask = band.FindChild("Avatar")->FindChild("AvatarMask")) item.AvatarMask = MakeHandle(*mask->GetComponent<ui::Image>());
    item.MaskPixels = static_cast<int>(kAvatar);

    auto& name = Widgets::Label(band, "Fullname", "", style::kFontBody, style::kText);
    name.SetAlignment(ui::HAlign::Right, ui::VAlign::Middle);
    // The name gets the width the other parts leave. On the left, 130 is the score's offset of 20
    // plus its width of 110. On the right, 88 + 60 + 6 + 16 = 170 clears the picture, which itself
    // starts 12 past the disc's inner edge (12 + 64 = 76).
    name.Owner().GetComponent<ui::RectTransform>()->Stretch(130, 0, 88 + kAvatar + 6 + 16, 0);
    FitWidth::Keep(name);
    item.Fullname = MakeHandle(name);

    auto& score = Widgets::Label(band, "PersonalScoreText", "0", style::kFontHeading, style::kGold);
    score.SetBold(true).SetAlignment(ui::HAlign::Left, ui::VAlign::Middle);
    score.Owner().GetComponent<ui::RectTransform>()->Place({0, 0.5f}, {110, 60}, {20, 0}).SetPivot({0, 0.5f});
    item.PersonalScoreText = MakeHandle(score);
}

}  // namespace

void LeaderBoardScene::Build(engine::Scene& scene) {
    auto& root = scene.CreateObject("LeaderBoardScene");
    Widgets::Layer(root, 0);
    root.AddComponent<LeaderBoardDataManager>();
    auto& board = root.AddComponent<LeaderBoard>();
    engine::Handle<LeaderBoard> self(&board);

    auto& panel = Widgets::ContentArea(root, "LeaderBoardPanel", Widgets::Fit::Reflow);
    board.LeaderBoardPanel = panel.GetHandle();
    Widgets::Title(panel, "المتصدرون", Icon::Trophy);
    SocialListWidgets::CornerButton(panel, "HidePanel", "×", [self] {
        if (auto* b = self.Get()) b->HidePanel();
    });

    // The player's own rank.
    auto& rank = Widgets::Panel(panel, "YourRank", palette::PanelDark, palette::Corner);
    MenuWidgets::Band(rank, kRankTop, kRankHeight);
    rank.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& caption = Widgets::Label(rank, "YourRankCaption", "ترتيبك بين اللاعبين", style::kFontBody, style::kText);
    caption.SetAlignment(ui::HAlign::Right, ui::VAlign::Middle);
    // The left inset of 166 is the number's offset of 24, its width of 130 and a gap of 12; change
    // it together with the number's Place below.
    caption.Owner().GetComponent<ui::RectTransform>()->Stretch(24 + 130 + 12, 0, 24, 0);
    auto& number = Widgets::Label(rank, "YourRankText", "-", style::kFontHeading, style::kGold);
    number.SetBold(true).SetAlignment(ui::HAlign::Left, ui::VAlign::Middle);
    number.Owner().GetComponent<ui::RectTransform>()->Place({0, 0.5f}, {130, 60}, {24, 0}).SetPivot({0, 0.5f});
    board.YourRankText = MakeHandle(number);

    auto& scroll = SocialListWidgets::ScrollArea(panel, "LeaderBoardList", kListTop, 8);
    auto& list = scroll.Owner().AddComponent<ui::RecyclingList>();
    list.SetRowHeight(kRowHeight).SetRowBuilder(&BuildRow);
    board.ListView = MakeHandle(list);
    auto& empty = MenuWidgets::Line(panel, "NoRowsObject", "لا توجد أرقام قياسية بعد، كن أول المتصدرين", kListTop + 120,
                                    100, style::kFontBody, style::kTextMuted);
    // Starts hidden, so the message does not show before it is known whether there are rows.
    empty.Owner().SetActive(false);
    board.NoRowsObject = empty.Owner().GetHandle();

    // The panel is the scene: closing it (its button or the back key) goes home.
    board.OnPanelHidden.Add([] { SceneLoader::GoToMainScene(); }, board);
    // The event is static and not part of this scene, so the callback goes through a handle and
    // does nothing once the board is gone.
    BackButtonPress::OnBackPress.Add([self] {
        if (auto* b = self.Get()) b->HidePanel();
    }, board);
}
