#pragma once
// The map's pictures, drawn here as vector art (SVG text the drawing layer renders):
// the terrain of each page with its road, the castles in their four looks, the nodes,
// the attention ring and the clouds. The layout of the road is shared with the scene
// builder, so nodes sit on it.
#include <string>

#include "engine/ui/Geometry.h"
#include "engine/ui/Picture.h"

enum class MapCastleLook;

class MapArt {
public:
    MapArt() = delete;

    static constexpr float PageWidth = 540;
    static constexpr float NodeSize = 76;
    static constexpr float CastleWidth = 280;
    static constexpr float CastleHeight = 230;
    // The castle's centre above the page's middle.
    static constexpr float CastleRise = 330;

    // A picture from SVG text.
    static engine::ui::Picture FromSvg(const std::string& svg);
    // Centre of the m-th node (1..10) of a page, from the page's bottom-left corner.
    static engine::ui::Vec2 NodePosition(int m);
    // The terrain of page n (1..15): the landscape changes every few castles.
    static engine::ui::Picture PagePicture(int n);
    static engine::ui::Picture CastlePicture(int order, MapCastleLook look);
    static engine::ui::Picture NodePicture(bool passed);
    static engine::ui::Picture AttentionPicture();
    static engine::ui::Picture CloudPicture(int variant);
};
