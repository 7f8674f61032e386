/*
 * Builds the castle road as a scrolling column of groups and pages, with fog clouds and a top bar
 * that stay outside the scrolled content. Page makes the background, ten nodes and a castle for
 * one page number, and that number runs on across the groups. Nodes and castles start without text
 * and closed to presses; their components hold handles to the parts that change later.
 * MapSceneManager is added first and gets the MapUIScript once the pages exist.
 */
#include "game/scenes/MapScene.h"

#include <string>

#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ClipPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Style.h"
#include "game/map/FogClouds.h"
#include "game/map/MapAudio.h"
#include "game/map/MapArt.h"
#include "game/map/MapCastle.h"
#include "game/map/MapCloud.h"
#include "game/map/MapDeveloperKeys.h"
#include "game/map/MapGroupPage.h"
#include "game/map/MapGroupUIScript.h"
#include "game/map/MapNode.h"
#include "game/map/MapProgress.h"
#include "game/map/MapSounds.h"
#include "game/map/MapSceneManager.h"
#include "game/map/MapUIScript.h"
#include "game/ui/Widgets.h"

namespace ui = engine::ui;
namespace style = engine::ui::style;

namespace {

constexpr ui::Color kBarColor{18, 24, 48, 215};
constexpr ui::Color kRibbon{92, 38, 20, 235};
constexpr ui::Color kNumberShadow{60, 36, 4, 255};
constexpr float kTopBarHeight = 84;
// The total for both ends: a band reaches 200 past its landscape on either side, so two
// neighbouring bands share a stretch of 400.
constexpr float kAmbientOverlap = 400;

ui::Image& Picture(engine::GameObject& o, const ui::Picture& picture, bool raycast) {
    // White leaves the picture's own colours as they are. The raycast flag decides whether the
    // image takes presses or lets them through.
    auto& image = o.AddComponent<ui::Image>(ui::Color{255, 255, 255, 255}, raycast);
    image.SetPicture(picture);
    return image;
}

// The pulsing ring or glow behind a widget's face, hidden until the widget needs it.
engine::GameObject& Attention(engine::GameObject& parent, float size) {
    auto& ring = Widgets::Rect(parent, "AttentionEffect");
    ring.GetComponent<ui::RectTransform>()->Place({0.5f, 0.5f}, {size, size});
    Picture(ring, MapArt::AttentionPicture(), false);
    ring.AddComponent<ui::ClipPlayer>("Pulse");
    ring.SetActive(false);
    return ring;
}

void Node(engine::GameObject& nodes, int page, int m, const ui::Picture& locked) {
    // Page and node number together keep the name unique, for example node_2_5. The position
    // depends on m alone and is measured from the lower left corner, so the nodes lie the same way
    // on each page.
    auto& o = Widgets::Rect(nodes, "node_" + std::to_string(page) + "_" + std::to_string(m));
    const ui::Vec2 at = MapArt::NodePosition(m);
    o.GetComponent<ui::RectTransform>()->SetAnchors({0, 0}, {0, 0}).SetPivot({0.5f, 0.5f}).SetAnchoredPosition(at).SetSizeDelta(
        {MapArt::NodeSize, MapArt::NodeSize});
    auto& image = Picture(o, locked, true);
    auto& button = o.AddComponent<ui::Button>();
    button.SetTargetGraphic(&image);
    // A new node cannot be pressed until it is enabled through the handle stored in node.Button.
    button.SetInteractable(false);
    auto& node = o.AddComponent<MapNode>();
    // Made before the number, so that the number is drawn over the ring.
    node.AttentionEffect = engine::Handle<engine::GameObject>(&Attention(o, 128));
    auto& number = Widgets::Label(o, "Text", "", 26, ui::Color{255, 255, 255, 255});
    number.Owner().GetComponent<ui::RectTransform>()->Stretch(0, 4, 0, 0);
    number.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    node.Button = engine::Handle<ui::Button>(&button);
    node.Face = engine::Handle<ui::Image>(&image);
    node.Text = engine::Handle<ui::Text>(&number);
}

MapCastle& Castle(engine::GameObject& page, int n) {
    auto& o = Widgets::Rect(page, "castle_" + std::to_string(n));
    // The extra 40 in height is the room for the ribbon below the picture.
    o.GetComponent<ui::RectTransform>()->Place({0.5f, 0.5f}, {MapArt::CastleWidth, MapArt::CastleHeight + 40},
                                               {0, MapArt::CastleRise});
    // The whole castle with its ribbon is the button; the picture only shows its state.
    auto& hit = o.AddComponent<ui::Image>(ui::Color{255, 255, 255, 0}, true);
    auto& button = o.AddComponent<ui::Button>();
    button.SetTargetGraphic(&hit);
    button.SetInteractable(false);
    auto& castle = o.AddComponent<MapCastle>();
    castle.AttentionEffect = engine::Handle<engine::GameObject>(&Attention(o, 360));
    auto& face = Widgets::Rect(o, "Picture");
    // The lower inset of 40 leaves the picture exactly CastleHeight. The ribbon is 48 high, so it
    // overlaps the picture's lowest 8.
    face.GetComponent<ui::RectTransform>()->SetAnchors({0, 0}, {1, 1}).SetOffsetMin({0, 40}).SetOffsetMax({0, 0});
    auto& image = Picture(face, {}, false);
    // The title on a ribbon under the castle.
    auto& ribbon = Widgets::Panel(o, "Ribbon", kRibbon, 14);
    ribbon.GetComponent<ui::RectTransform>()->SetAnchors({0.04f, 0}, {0.96f, 0}).SetPivot({0.5f, 0}).SetSizeDelta({0, 48});
    ribbon.GetComponent<ui::Image>()->SetRaycastTarget(false);
    auto& title = Widgets::Label(ribbon, "Title", "", style::kFontBody);
    title.Owner().GetComponent<ui::RectTransform>()->Stretch(10, 2, 10, 2);
    title.SetBold(true).SetAlignment(ui::HAlign::Center, ui::VAlign::Middle);
    castle.Button = engine::Handle<ui::Button>(&button);
    castle.Picture = engine::Handle<ui::Image>(&image);
    castle.TitleOb = engine::Handle<ui::Text>(&title);
    return castle;
}

// The ambient loop of a landscape: a band over its three pages, centred on the middle
// one, reaching a little into its neighbours so one place's sound fades into the next.
void Ambient(engine::GameObject& page, int n, ui::ScrollView& scroll) {
    auto& o = Widgets::Rect(page, "Ambient");
    // Only the height matters for this band, so its width is zero. It is centred on the middle
    // page: three page heights cover the landscape, and the rest is shared between the two ends.
    o.GetComponent<ui::RectTransform>()->Place({0.5f, 0.5f}, {0, 3 * MapGroupPage::Height + kAmbientOverlap});
    auto& audio = o.AddComponent<MapAudio>();
    // (n - 1) / 3 counts landscapes from zero: pages 1 to 3 give 0, pages 4 to 6 give 1. For page
    // 5 the integer division is 4 / 3 = 1.
    audio.Clip = std::string(MapSounds::ForLandscape((n - 1) / 3));
    audio.ScrollRect = engine::Handle<ui::ScrollView>(&scroll);
}

void Page(engine::GameObject& group, int n, ui::ScrollView& scroll) {
    auto& o = Widgets::Rect(group, "Page" + std::to_string(n));
    Picture(o, MapArt::PagePicture(n), true);
    auto& page = o.AddComponent<MapGroupPage>();
    auto& nodes = Widgets::Rect(o, "Nodes");
    nodes.GetComponent<ui::RectTransform>()->Stretch();
    // Made once and shared by the ten nodes, which all start with the locked face.
    const ui::Picture locked = MapArt::NodePicture(false);
    for (int m = 1; m <= 10; ++m) Node(nodes, n, m, locked);
    page.Nodes = engine::Handle<engine::GameObject>(&nodes);
    page.Castle = engine::Handle<MapCastle>(&Castle(o, n));
    // Pages 2, 5, 8 and so on are the middle ones of their three, so each landscape gets its sound
    // once.
    if (n % 3 == 2) Ambient(o, n, scroll);
}

void Clouds(engine::GameObject& parent) {
    auto& layer = Widgets::Rect(parent, "FogClouds");
    // The same insets as the scroll viewport, so the clouds cover the road and not the bars. The
    // layer hangs under the scene root, so scrolling the content does not carry it along.
    layer.GetComponent<ui::RectTransform>()->Stretch(0, Widgets::FooterHeight, 0, kTopBarHeight);
    Widgets::FitArea(layer, Widgets::DesignHeight, Widgets::Fit::Reflow, MapArt::PageWidth);  // over the road only
    auto& fog = layer.AddComponent<FogClouds>();
    fog.InitialCloudsCount = 4;
    fog.Interval = 9;
    // Each pass stores a function that makes a cloud, not a cloud itself. It captures variant by
    // value, because the loop is over by the time it is called.
    for (int variant = 0; variant < 3; ++variant)
        fog.CloudsModels.push_back([variant](engine::GameObject& under) -> engine::GameObject& {
            auto& cloud = Widgets::Rect(under, "Cloud");
            // The scales 0.7, 0.9 and 1.1 give clouds of 154 by 77, 198 by 99 and 242 by 121.
            const float scale = 0.7f + 0.2f * static_cast<float>(variant);
            cloud.GetComponent<ui::RectTransform>()->SetAnchors({0, 0}, {0, 0}).SetPivot({0, 0}).SetSizeDelta(
                {220 * scale, 110 * scale});
            // With raycasts off, a node under a cloud can still be pressed, and an alpha of 140
            // out of 255 lets it show through.
            auto& image = cloud.AddComponent<ui::Image>(ui::Color{255, 255, 255, 140}, false);
            image.SetPicture(MapArt::CloudPicture(variant));
            cloud.AddComponent<MapCloud>();
            return cloud;
        });
}

void TopBar(engine::GameObject& root, MapSceneManager& manager) {
    auto& bar = Widgets::Panel(root, "TopBar", kBarColor, 0);
    // With anchors and pivot at the upper edge, the bar hangs down from the top by its height and
    // spans the full width.
    bar.GetComponent<ui::RectTransform>()->SetAnchors({0, 1}, {1, 1}).SetPivot({0.5f, 1}).SetSizeDelta({0, kTopBarHeight});
    auto& title = Widgets::Label(bar, "Title", "طريق القلاع", style::kFontHeading, style::kGold);
    // 100 on the left keeps the title clear of the help button, which is 60 wide around 54 and so
    // covers 24 to 84.
    title.Owner().GetComponent<ui::RectTransform>()->Stretch(100, 0, 24, 0);
    title.SetBold(true).SetAlignment(ui::HAlign::Right, ui::VAlign::Middle);
    engine::Handle<MapSceneManager> self(&manager);
    auto& info = Widgets::Button(bar, "ShowMapDescription", "؟", style::kGold, style::kFontHeading);
    info.Owner().GetComponent<ui::RectTransform>()->Place({0, 0.5f}, {60, 60}, {54, 0});
    info.Owner().GetComponent<ui::Image>()->SetCornerRadius(30);
    if (auto* caption = Widgets::Caption(info.Owner())) caption->SetColor(kNumberShadow);
    info.OnClick.Add(
        [self] {
            if (auto* m = self.Get()) m->ShowMapDescription();
        },
        manager);
}

}  // namespace

void MapScene::Build(engine::Scene& scene) {
    auto& root = scene.CreateObject("MapScene");
    Widgets::Layer(root, 0);
    auto& manager = root.AddComponent<MapSceneManager>();

    auto& viewport = Widgets::Panel(root, "MapScroll", ui::Color{40, 60, 40, 255}, 0);
    // Between the footer and the top bar, so the top of the last page is not hidden under the bar.
    viewport.GetComponent<ui::RectTransform>()->Stretch(0, Widgets::FooterHeight, 0, kTopBarHeight);
    // The road and its nodes are drawn for a phone's width: a wide window shows that column.
    Widgets::FitArea(viewport, Widgets::DesignHeight, Widgets::Fit::Reflow, MapArt::PageWidth);
    auto& scroll = viewport.AddComponent<ui::ScrollView>();
    scroll.SetWheelStep(120);
    auto& content = Widgets::Rect(viewport, "Content");
    auto* contentRect = content.GetComponent<ui::RectTransform>();
    scroll.SetContent(contentRect);
    int n = 0;
    for (int g = 1; g <= Groups; ++g) {
        auto& group = Widgets::Rect(content, "MapGroup" + std::to_string(g));
        group.AddComponent<MapGroupUIScript>();
        // n is not reset between groups, so the second group starts at PagesPerGroup + 1. Page
        // pictures, node names and the choice of landscape all rest on this running number.
        for (int p = 0; p < PagesPerGroup; ++p) Page(group, ++n, scroll);
    }
    auto& view = viewport.AddComponent<MapUIScript>();
    view.ScrollRect = engine::Handle<ui::ScrollView>(&scroll);
    view.ContentObject = engine::Handle<ui::RectTransform>(contentRect);
    manager.MapUI = engine::Handle<MapUIScript>(&view);

    // The order decides what lies on top: the clouds over the road, then the bar over the clouds.
    Clouds(root);
    TopBar(root, manager);
    // Read once, while the scene is built. With no progress object, or with DeveloperKeys off at
    // that moment, the scene goes without the keys until it is built again.
    if (MapProgress* progress = MapProgress::Current(); progress && progress->DeveloperKeys)
        root.AddComponent<MapDeveloperKeys>();
}
