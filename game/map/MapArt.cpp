/*
 * Builds the map's pictures as SVG text from fixed shapes, colour tables and a repeatable scatter,
 * and turns the text into a Picture. The drawing methods open a document with Open, append shapes
 * back to front, close it and pass it to FromSvg, which keeps results in a cache among the
 * engine's services. NodePosition defines the path: RoadPath runs its curve through those points
 * and PagePicture repeats the same sine to keep scenery off it, so the three must change together.
 * Node heights count up from the page's bottom while SVG counts down, hence the 1000 - y
 * conversions.
 */
#include "game/map/MapArt.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "game/map/MapCastle.h"

using engine::ui::Picture;
using engine::ui::Vec2;

namespace {

// Rounds to one decimal. That is too coarse for opacities, as 0.18 would become 0.2, so those are
// written as literal text.
std::string Num(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(v));
    return buffer;
}

std::string Open(float w, float h) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(w) + "\" height=\"" + Num(h) + "\" viewBox=\"0 0 " +
           Num(w) + " " + Num(h) + "\">";
}

// A small deterministic scatter, so every page looks the same on every run.
float Hash(int a, int b) {
    // Unsigned products wrap, where signed overflow would be undefined. The factors differ, so
    // Hash(n, i) and Hash(i, n) serve as separate streams. The result runs from 0 to 0.9999 and
    // never reaches 1.
    unsigned x = static_cast<unsigned>(a) * 73856093u ^ static_cast<unsigned>(b) * 19349663u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return static_cast<float>(x % 10000u) / 10000.0f;
}

struct Region {
    const char* skyTop;
    const char* ground;
    const char* groundDark;
    const char* road;
    const char* roadEdge;
    int decor;  // 0 trees, 1 olive trees, 2 palms and dunes, 3 rocks, 4 pines
};

const std::array<Region, 5> kRegions{{
    {"#7fc46a", "#5fa84f", "#3f7f38", "#e9d7a4", "#b89a5e", 0},
    {"#a9b75e", "#8d9c45", "#66742e", "#eadcb0", "#a88f5a", 1},
    {"#f0cf84", "#e2b762", "#c08f3e", "#fbeac0", "#c79b52", 2},
    {"#d98f62", "#c4724a", "#8f4a2d", "#f2d3a8", "#a86a44", 3},
    {"#6f7fb8", "#56649c", "#3a4472", "#d9d4e8", "#8d86ad", 4},
}};

// Three pages share a landscape: pages 1 to 3 give index 0, 4 to 6 give 1, 13 to 15 give 4. The
// modulus must match the number of entries in kRegions.
const Region& RegionOf(int page) { return kRegions[static_cast<std::size_t>(((page - 1) / 3) % 5)]; }

// The road from the page's bottom through its ten nodes and its castle to its top, in
// picture coordinates (y down), as a smooth curve.
std::string RoadPath() {
    // Thirteen points in path order: the bottom, ten nodes, the castle's centre at y 170 and the
    // top.
    std::vector<Vec2> p;
    p.push_back({MapArt::PageWidth / 2, 1000});
    for (int m = 1; m <= 10; ++m) {
        Vec2 n = MapArt::NodePosition(m);
        p.push_back({n.x, 1000 - n.y});
    }
    p.push_back({MapArt::PageWidth / 2, 1000 - (500 + MapArt::CastleRise)});
    p.push_back({MapArt::PageWidth / 2, 0});
    std::string d = "M" + Num(p[0].x) + "," + Num(p[0].y);
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        // The piece drawn runs from b to c; a and e are the points before and after it. At either
        // end the missing neighbour is replaced by the end point itself, so nothing outside the
        // vector is read.
        Vec2 a = i ? p[i - 1] : p[i], b = p[i], c = p[i + 1], e = i + 2 < p.size() ? p[i + 2] : p[i + 1];
        // Control points lie along a sixth of the line between the neighbours, so pieces meet in
        // the same direction without a kink. For the first piece, (270, 1000) to (270, 928), c1 is
        // (270, 988) and, with node 2 at about (375.5, 862), c2 is about (252.4, 951).
        Vec2 c1{b.x + (c.x - a.x) / 6, b.y + (c.y - a.y) / 6};
        Vec2 c2{c.x - (e.x - b.x) / 6, c.y - (e.y - b.y) / 6};
        d += " C" + Num(c1.x) + "," + Num(c1.y) + " " + Num(c2.x) + "," + Num(c2.y) + " " + Num(c.x) + "," + Num(c.y);
    }
    return d;
}

std::string Decoration(const Region& r, int kind, float x, float y, float s) {
    switch (kind) {
        // Both kinds share one shape and differ in their greens. The crown reaches down to y + 10
        // * s and is drawn after the trunk, hiding its top.
        case 0:
        case 1: {
            const char* leaf = kind == 0 ? "#2f7d32" : "#6b7a2c";
            const char* light = kind == 0 ? "#4caf50" : "#8c9b3e";
            return "<rect x=\"" + Num(x - 3 * s) + "\" y=\"" + Num(y) + "\" width=\"" + Num(6 * s) + "\" height=\"" +
                   Num(16 * s) + "\" fill=\"#6d4c2f\"/><circle cx=\"" + Num(x) + "\" cy=\"" + Num(y - 6 * s) +
                   "\" r=\"" + Num(16 * s) + "\" fill=\"" + leaf + "\"/><circle cx=\"" + Num(x - 5 * s) + "\" cy=\"" +
                   Num(y - 11 * s) + "\" r=\"" + Num(8 * s) + "\" fill=\"" + light + "\"/>";
        }
        case 2:
            return "<ellipse cx=\"" + Num(x) + "\" cy=\"" + Num(y + 8 * s) + "\" rx=\"" + Num(40 * s) + "\" ry=\"" +
                   Num(12 * s) + "\" fill=\"" + r.groundDark + "\" opacity=\"0.45\"/><path d=\"M" + Num(x) + "," +
                   Num(y + 8 * s) + " Q" + Num(x + 4 * s) + "," + Num(y - 14 * s) + " " + Num(x - 2 * s) + "," +
                   Num(y - 30 * s) + "\" stroke=\"#7a5230\" stroke-width=\"" + Num(4 * s) +
                   "\" fill=\"none\"/><path d=\"M" + Num(x - 2 * s) + "," + Num(y - 30 * s) + " q-18,2 -24,14 q14,-10 24,-14 q18,0 24,14 q-10,-12 -24,-14 q-6,-14 -20,-16 q14,4 20,16 q8,-14 20,-16 q-14,2 -20,16z\" fill=\"#3d8b3d\"/>";
        case 3:
            return "<path d=\"M" + Num(x - 22 * s) + "," + Num(y + 10 * s) + " L" + Num(x - 12 * s) + "," +
                   Num(y - 12 * s) + " L" + Num(x + 6 * s) + "," + Num(y - 18 * s) + " L" + Num(x + 22 * s) + "," +
                   Num(y + 10 * s) + "z\" fill=\"" + r.groundDark + "\"/><path d=\"M" + Num(x - 12 * s) + "," +
                   Num(y - 12 * s) + " L" + Num(x + 6 * s) + "," + Num(y - 18 * s) + " L" + Num(x + 2 * s) + "," +
                   Num(y + 10 * s) + "z\" fill=\"#ffffff\" opacity=\"0.15\"/>";
        // Kind 4, and any number without a case of its own, becomes a pine.
        default:
            return "<rect x=\"" + Num(x - 3 * s) + "\" y=\"" + Num(y + 2 * s) + "\" width=\"" + Num(6 * s) +
                   "\" height=\"" + Num(10 * s) + "\" fill=\"#4e3b2a\"/><path d=\"M" + Num(x) + "," + Num(y - 34 * s) +
                   " L" + Num(x + 16 * s) + "," + Num(y + 4 * s) + " L" + Num(x - 16 * s) + "," + Num(y + 4 * s) +
                   "z\" fill=\"#24455e\"/><path d=\"M" + Num(x) + "," + Num(y - 34 * s) + " L" + Num(x + 16 * s) +
                   "," + Num(y + 4 * s) + " L" + Num(x) + "," + Num(y + 4 * s) + "z\" fill=\"#1a3347\"/>";
    }
}

struct CastlePalette {
    const char* wall;
    const char* shade;
    const char* roof;
};

const std::array<CastlePalette, 5> kCastlePalettes{{
    {"#d8c49a", "#b09868", "#8c3b2a"},
    {"#c9b79c", "#9e8a6c", "#2f5d8c"},
    {"#e8d2a0", "#c2a56a", "#2e7d5b"},
    {"#b7a089", "#8a735e", "#7b2f5e"},
    {"#cfd3dc", "#9aa1b2", "#c49a2c"},
}};

}  // namespace

namespace {

// The pictures made so far in this run, by their SVG text: the drawing layer rasterises
// a picture once and keeps it with the picture, so the map opens again without drawing
// its fifteen pages anew.
struct MapArtCache {
    std::map<std::string, Picture, std::less<>> pictures;
};

}  // namespace

// The whole text is the key, so equal drawings share one picture and any changed colour or size
// makes a new entry. Without a current engine the picture is built on each call.
Picture MapArt::FromSvg(const std::string& svg) {
    const auto* bytes = reinterpret_cast<const std::byte*>(svg.data());
    engine::Engine* engine = engine::Engine::Current();
    if (!engine) return Picture::FromOwnArt({bytes, svg.size()});
    auto& cache = engine->GetServices().Get<MapArtCache>().pictures;
    // Looked up first because the argument of emplace would build the picture even when the key is
    // already there.
    if (auto it = cache.find(svg); it != cache.end()) return it->second;
    return cache.emplace(svg, Picture::FromOwnArt({bytes, svg.size()})).first->second;
}

// Nodes climb 66 at a time, from y 72 for the first to 666 for the tenth, below the castle's
// centre at 830. The sine keeps x between 120 and 420: node 1 stands at 270, node 2 at about
// 375.5.
Vec2 MapArt::NodePosition(int m) {
    const float t = static_cast<float>(m - 1);
    return {PageWidth / 2 + 150 * std::sin(t * 0.78f), 72 + t * 66};
}

// Ground, patches and scenery come before the road, so the road covers foliage reaching over it.
// Nothing but n varies the text, so asking for a page again finds it in the cache.
Picture MapArt::PagePicture(int n) {
    const Region& r = RegionOf(n);
    std::string svg = Open(PageWidth, 1000);
    svg += "<defs><linearGradient id=\"g\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" stop-color=\"";
    svg += r.skyTop;
    svg += "\"/><stop offset=\"1\" stop-color=\"";
    svg += r.ground;
    svg += "\"/></linearGradient></defs><rect width=\"540\" height=\"1000\" fill=\"url(#g)\"/>";
    // Soft patches of lighter and darker ground.
    for (int i = 0; i < 9; ++i) {
        const float x = Hash(n, i) * PageWidth, y = Hash(i, n + 40) * 1000;
        svg += "<ellipse cx=\"" + Num(x) + "\" cy=\"" + Num(y) + "\" rx=\"" + Num(60 + Hash(n, i + 9) * 90) +
               "\" ry=\"" + Num(26 + Hash(i, n) * 30) + "\" fill=\"" + (i % 2 ? r.groundDark : "#ffffff") +
               "\" opacity=\"" + (i % 2 ? "0.18" : "0.08") + "\"/>";
    }
    // Scenery kept off the road.
    for (int i = 0; i < 26; ++i) {
        const float y = 40 + Hash(n * 7, i) * 920;
        float x = 20 + Hash(i * 3, n) * (PageWidth - 40);
        // The sine of NodePosition at any height, with the node step as a fraction: y 928 gives
        // step 0 and x 270, y 862 gives step 1 and x about 375.5.
        const float roadX = PageWidth / 2 + 150 * std::sin(((1000 - y) - 72) / 66 * 0.78f);
        // Scenery closer than 70 moves to the roomier side, 90 to 170 from the road. With the road
        // at 375.5 it lands between 205.5 and 285.5.
        if (std::fabs(x - roadX) < 70) x = roadX < PageWidth / 2 ? roadX + 90 + Hash(i, 5) * 80 : roadX - 90 - Hash(i, 6) * 80;
        // The castle's centre is at (270, 170), so pieces with y from 30 to 300 and x from 100 to
        // 440 are dropped. A page can therefore show fewer than 26.
        if (y < 1000 - 500 - CastleRise + 130 && y > 1000 - 500 - CastleRise - 140 && std::fabs(x - PageWidth / 2) < 170)
            continue;
        svg += Decoration(r, r.decor, x, y, 0.8f + Hash(i, n * 5) * 0.6f);
    }
    const std::string road = RoadPath();
    // One path is stroked four times, each time narrower: shadow, edge, surface and dashes. The
    // surface leaves 5 of the edge visible on either side; another order would bury the narrower
    // strokes.
    svg += "<path d=\"" + road + "\" stroke=\"#000000\" stroke-opacity=\"0.18\" stroke-width=\"46\" fill=\"none\" transform=\"translate(3,5)\"/>";
    svg += "<path d=\"" + road + "\" stroke=\"" + r.roadEdge + "\" stroke-width=\"44\" fill=\"none\"/>";
    svg += "<path d=\"" + road + "\" stroke=\"" + r.road + "\" stroke-width=\"34\" fill=\"none\"/>";
    svg += "<path d=\"" + road + "\" stroke=\"" + r.roadEdge +
           "\" stroke-width=\"4\" stroke-dasharray=\"14 16\" fill=\"none\" opacity=\"0.7\"/>";
    svg += "</svg>";
    return FromSvg(svg);
}

// order must be at least 1, since 0 would index the palette at -1. Palettes repeat every five
// castles and the style changes after each five: castle 7 has palette 1, cone roofs and three
// towers, castle 12 has palette 1, domes and two towers.
Picture MapArt::CastlePicture(int order, MapCastleLook look) {
    const CastlePalette& base = kCastlePalettes[static_cast<std::size_t>((order - 1) % 5)];
    const bool locked = look == MapCastleLook::Locked;
    const std::string wall = locked ? "#8d8f96" : base.wall;
    const std::string shade = locked ? "#6c6e75" : base.shade;
    const std::string roof = locked ? "#55575e" : base.roof;
    const int style = (order - 1) / 5;  // 0 battlements, 1 cone roofs, 2 domes
    const int towers = 2 + order % 2;   // two or three towers
    std::string s = Open(CastleWidth, CastleHeight);
    if (look == MapCastleLook::Due)
        s += "<defs><radialGradient id=\"glow\"><stop offset=\"0\" stop-color=\"#ffe27a\" stop-opacity=\"0.9\"/>"
             "<stop offset=\"1\" stop-color=\"#ffe27a\" stop-opacity=\"0\"/></radialGradient></defs>"
             "<ellipse cx=\"140\" cy=\"125\" rx=\"140\" ry=\"110\" fill=\"url(#glow)\"/>";
    s += "<ellipse cx=\"140\" cy=\"212\" rx=\"128\" ry=\"16\" fill=\"#000000\" opacity=\"0.25\"/>";
    s += "<path d=\"M18,212 Q140,170 262,212z\" fill=\"" + shade + "\"/>";
    // Towers: the outer two, and a middle one for odd castles behind the keep.
    auto tower = [&](float cx, float w, float top) {
        // The height 206 - top puts every tower's foot at y 206, whatever its top. The right
        // quarter is repainted in the shade colour.
        std::string t = "<rect x=\"" + Num(cx - w / 2) + "\" y=\"" + Num(top) + "\" width=\"" + Num(w) + "\" height=\"" +
                        Num(206 - top) + "\" fill=\"" + wall + "\"/><rect x=\"" + Num(cx + w / 2 - w / 4) + "\" y=\"" +
                        Num(top) + "\" width=\"" + Num(w / 4) + "\" height=\"" + Num(206 - top) + "\" fill=\"" + shade +
                        "\"/>";
        if (style == 0) {
            // The blocks span the width exactly: at cx 50 and w 50 they start at 25, 45 and 65 and
            // end at 75. Being 13 high but starting 12 above the top, they overlap the wall by 1
            // and leave no seam.
            for (int i = 0; i < 3; ++i)
                t += "<rect x=\"" + Num(cx - w / 2 + i * w / 2.5f) + "\" y=\"" + Num(top - 12) + "\" width=\"" +
                     Num(w / 5) + "\" height=\"13\" fill=\"" + wall + "\"/>";
        } else if (style == 1) {
            t += "<path d=\"M" + Num(cx - w / 2 - 6) + "," + Num(top) + " L" + Num(cx) + "," + Num(top - 46) + " L" +
                 Num(cx + w / 2 + 6) + "," + Num(top) + "z\" fill=\"" + roof + "\"/>";
        } else {
            t += "<path d=\"M" + Num(cx - w / 2) + "," + Num(top) + " Q" + Num(cx - w / 2) + "," + Num(top - 34) + " " +
                 Num(cx) + "," + Num(top - 44) + " Q" + Num(cx + w / 2) + "," + Num(top - 34) + " " +
                 Num(cx + w / 2) + "," + Num(top) + "z\" fill=\"" + roof + "\"/>";
        }
        t += "<rect x=\"" + Num(cx - 5) + "\" y=\"" + Num(top + 22) + "\" width=\"10\" height=\"18\" rx=\"5\" fill=\"" +
             (locked ? std::string("#3a3b40") : std::string("#3a2a1a")) + "\"/>";
        return t;
    };
    if (towers == 3) s += tower(140, 54, 36);
    s += tower(50, 50, 70);
    s += tower(230, 50, 70);
    // The keep with its gate.
    s += "<rect x=\"72\" y=\"104\" width=\"136\" height=\"102\" fill=\"" + wall + "\"/>";
    for (int i = 0; i < 6; ++i)
        s += "<rect x=\"" + Num(74 + i * 23.0f) + "\" y=\"92\" width=\"14\" height=\"13\" fill=\"" + wall + "\"/>";
    s += "<rect x=\"72\" y=\"190\" width=\"136\" height=\"16\" fill=\"" + shade + "\"/>";
    s += "<path d=\"M118,206 L118,160 Q140,136 162,160 L162,206z\" fill=\"" +
         (locked ? std::string("#2f3035") : std::string("#3b2616")) + "\"/>";
    if (!locked) s += "<path d=\"M124,206 L124,162 Q140,146 156,162 L156,206z\" fill=\"#ffcf5a\" opacity=\"0.35\"/>";
    // The flag over the highest tower: blue while its nodes are played, red when the
    // challenge waits, green with a star once beaten.
    const float poleX = towers == 3 ? 140 : 230, poleTop = towers == 3 ? -4 + (style ? -40 : 0) : 30 + (style ? -40 : 0);
    if (!locked) {
        const char* flag = look == MapCastleLook::Beaten ? "#2e9e4f" : look == MapCastleLook::Due ? "#d33a2c" : "#2f6fd6";
        // With battlements the pole ends 2 below the tower's top: castle 1 has it from y 4 to 38
        // over a top of 36, castle 2 from 38 to 72 over a top of 70.
        s += "<rect x=\"" + Num(poleX - 1.5f) + "\" y=\"" + Num(poleTop + 8) + "\" width=\"3\" height=\"34\" fill=\"#4a3a2a\"/>";
        s += "<path d=\"M" + Num(poleX + 1.5f) + "," + Num(poleTop + 8) + " L" + Num(poleX + 34) + "," + Num(poleTop + 16) +
             " L" + Num(poleX + 1.5f) + "," + Num(poleTop + 26) + "z\" fill=\"" + flag + "\"/>";
        if (look == MapCastleLook::Beaten)
            s += "<circle cx=\"" + Num(poleX + 12) + "\" cy=\"" + Num(poleTop + 17) + "\" r=\"3.5\" fill=\"#ffe27a\"/>";
    } else {
        // A padlock on the gate.
        s += "<path d=\"M128,170 L128,160 Q140,144 152,160 L152,170\" stroke=\"#d9d9de\" stroke-width=\"5\" fill=\"none\"/>";
        s += "<rect x=\"122\" y=\"168\" width=\"36\" height=\"28\" rx=\"5\" fill=\"#c9c9cf\"/>";
        s += "<circle cx=\"140\" cy=\"180\" r=\"4\" fill=\"#55575e\"/>";
    }
    s += "</svg>";
    return FromSvg(s);
}

// The circles are literal numbers fitted to NodeSize 76, the shadow's lower edge being at y 74, so
// a new size needs new numbers here.
Picture MapArt::NodePicture(bool passed) {
    std::string s = Open(NodeSize, NodeSize);
    s += "<circle cx=\"38\" cy=\"41\" r=\"33\" fill=\"#000000\" opacity=\"0.25\"/>";
    if (passed) {
        s += "<defs><radialGradient id=\"n\" cx=\"0.4\" cy=\"0.35\" r=\"0.7\"><stop offset=\"0\" stop-color=\"#fff1b0\"/>"
             "<stop offset=\"0.6\" stop-color=\"#f2b632\"/><stop offset=\"1\" stop-color=\"#b87a12\"/></radialGradient></defs>";
        s += "<circle cx=\"38\" cy=\"37\" r=\"33\" fill=\"#7a4d0a\"/><circle cx=\"38\" cy=\"37\" r=\"29\" fill=\"url(#n)\"/>";
    } else {
        s += "<circle cx=\"38\" cy=\"37\" r=\"33\" fill=\"#4b4e57\"/><circle cx=\"38\" cy=\"37\" r=\"29\" fill=\"#8e929c\"/>";
        s += "<circle cx=\"30\" cy=\"29\" r=\"12\" fill=\"#ffffff\" opacity=\"0.12\"/>";
    }
    s += "</svg>";
    return FromSvg(s);
}

// The glow is clear out to 33 of its radius of 60, so the widget under it stays visible. It peaks
// at about 43, beside the white ring at 44, and fades out at the rim.
Picture MapArt::AttentionPicture() {
    std::string s = Open(120, 120);
    s += "<defs><radialGradient id=\"a\"><stop offset=\"0.55\" stop-color=\"#ffffff\" stop-opacity=\"0\"/>"
         "<stop offset=\"0.72\" stop-color=\"#fff3a0\" stop-opacity=\"0.95\"/>"
         "<stop offset=\"1\" stop-color=\"#ffb300\" stop-opacity=\"0\"/></radialGradient></defs>"
         "<circle cx=\"60\" cy=\"60\" r=\"60\" fill=\"url(#a)\"/>"
         "<circle cx=\"60\" cy=\"60\" r=\"44\" stroke=\"#ffffff\" stroke-width=\"4\" fill=\"none\"/></svg>";
    return FromSvg(s);
}

// Each step moves the two upper circles 11 further apart: variant 0 has them at 80 and 130,
// variant 1 at 74 and 135. Variants 0 to 7 stay within the width of 220.
Picture MapArt::CloudPicture(int variant) {
    std::string s = Open(220, 110);
    const float k = variant % 2 ? 1.0f : 0.85f;
    s += "<g fill=\"#ffffff\" opacity=\"0.85\"><ellipse cx=\"110\" cy=\"74\" rx=\"" + Num(100 * k) +
         "\" ry=\"30\"/><circle cx=\"" + Num(80 - variant * 6.0f) + "\" cy=\"58\" r=\"34\"/><circle cx=\"" +
         Num(130 + variant * 5.0f) + "\" cy=\"48\" r=\"" + Num(40 * k) + "\"/><circle cx=\"165\" cy=\"66\" r=\"24\"/></g>";
    s += "<ellipse cx=\"110\" cy=\"92\" rx=\"" + Num(92 * k) + "\" ry=\"10\" fill=\"#c9d6e8\" opacity=\"0.6\"/></svg>";
    return FromSvg(s);
}
