/*
 * Builds pictures as SVG text and hands the finished text to the drawing layer as bytes. Icons and
 * avatars are laid out in 64 x 64 units whatever pixel size is asked for, while the castle has its
 * own 480 x 360 units. Open writes the opening tag, the shapes follow, and the function that
 * called Open adds the closing tag. Later shapes cover earlier ones, so the order of the pieces is
 * part of each drawing. Nothing is cached here: each call builds its text again.
 */
#include "game/ui/Icons.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <numbers>

#include "game/ui/Palette.h"

using engine::ui::Picture;

namespace {

// The bytes are a view of the string's own characters, without the ending zero, so the string has
// to live until FromOwnArt returns. A temporary passed by the caller does.
Picture FromSvg(const std::string& svg) {
    return Picture::FromOwnArt(std::as_bytes(std::span(svg.data(), svg.size())));
}

// Two decimals are a hundredth of a drawing unit. snprintf cuts a longer number to the buffer
// instead of running past it.
std::string Num(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

// A drawing of w x h units rasterised at pw x ph pixels.
std::string Open(int w, int h, int pw, int ph) {
    // width and height set the pixels, viewBox sets the units the shapes are written in. At 128
    // pixels each unit of a 64-unit drawing covers two pixels, so no shape has to know the size
    // asked for.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(pw) + "\" height=\"" +
           std::to_string(ph) + "\" viewBox=\"0 0 " + std::to_string(w) + " " + std::to_string(h) + "\">";
}
std::string Open(int pixels) { return Open(64, 64, pixels, pixels); }

// A star polygon of n points around (cx, cy).
std::string Star(double cx, double cy, double outer, double inner, int n, double turn = 0) {
    std::string points;
    // Each of the n points needs two corners, an outer and an inner one, spaced pi / n apart.
    for (int i = 0; i < 2 * n; ++i) {
        // SVG's y grows downwards, so taking off a quarter turn puts the first corner at the top
        // and the rest follow clockwise. With centre (32, 31), outer 13, inner 9.5 and n = 8,
        // corner 0 is 32.00,18.00 and corner 1, at 22.5 degrees, is 35.64,22.22.
        const double a = turn + std::numbers::pi * i / n - std::numbers::pi / 2;
        const double r = i % 2 ? inner : outer;
        points += Num(cx + r * std::cos(a)) + "," + Num(cy + r * std::sin(a)) + " ";
    }
    return points;
}

// Blade tip and pommel both end 31 units from the centre (32, 32), so the sword stays inside the
// 64-unit square at any angle. Positive angles lean it to the right.
std::string Sword(double angle, const std::string& blade, const std::string& hilt) {
    // One sword pointing up, turned around the icon's centre.
    return "<g transform=\"rotate(" + Num(angle) + " 32 32)\">"
           "<path d=\"M32 1 L37 10 L37 44 L27 44 L27 10 Z\" fill=\"" + blade +
           "\" stroke=\"#5b6378\" stroke-width=\"1.5\" stroke-linejoin=\"round\"/>"
           "<path d=\"M32 8 L32 42\" stroke=\"#ffffff\" stroke-opacity=\"0.6\" stroke-width=\"1.5\"/>"
           "<rect x=\"19\" y=\"44\" width=\"26\" height=\"6\" rx=\"3\" fill=\"" + hilt + "\"/>"
           "<rect x=\"29.5\" y=\"49\" width=\"5\" height=\"9\" rx=\"1.5\" fill=\"#7a4a22\"/>"
           "<circle cx=\"32\" cy=\"60\" r=\"3\" fill=\"" + hilt + "\"/></g>";
}

// Head and shoulders hang from top and grow with scale, 34 units high and 26 wide at scale 1.
// Person(22, 12, 1.0) gives a head of radius 7 centred at y 19, and shoulders from y 28 down to
// 46, between x 9 and 35.
std::string Person(double cx, double top, double scale, const char* fill) {
    const double head = 7 * scale;
    return "<circle cx=\"" + Num(cx) + "\" cy=\"" + Num(top + head) + "\" r=\"" + Num(head) + "\" fill=\"" + fill +
           "\"/><path d=\"M" + Num(cx - 13 * scale) + " " + Num(top + 34 * scale) + " Q" + Num(cx - 13 * scale) + " " +
           Num(top + 16 * scale) + " " + Num(cx) + " " + Num(top + 16 * scale) + " Q" + Num(cx + 13 * scale) + " " +
           Num(top + 16 * scale) + " " + Num(cx + 13 * scale) + " " + Num(top + 34 * scale) + " Z\" fill=\"" + fill +
           "\"/>";
}

// Returns only the shapes, without the svg tag, so that Svg and Get can wrap the same drawing at
// different sizes. Coordinates must stay within 0 to 64 or they are clipped.
std::string Body(Icon icon) {
    const std::string gold = palette::Hex(palette::Money);
    switch (icon) {
        // The dark disc is one unit lower and one larger than the face, so both tops meet at y 3
        // and two units of rim show below. The two stars work the same way: both start at y 18,
        // and the darker one ends at 44 under the lighter one's 42.
        case Icon::Coin:
            return "<defs><radialGradient id=\"c\" cx=\"0.38\" cy=\"0.32\" r=\"0.75\"><stop offset=\"0\" "
                   "stop-color=\"#fff0a6\"/><stop offset=\"0.55\" stop-color=\"" + gold +
                   "\"/><stop offset=\"1\" stop-color=\"#c98a12\"/></radialGradient></defs>"
                   "<circle cx=\"32\" cy=\"32\" r=\"29\" fill=\"#a86e0c\"/>"
                   "<circle cx=\"32\" cy=\"31\" r=\"28\" fill=\"url(#c)\"/>"
                   "<circle cx=\"32\" cy=\"31\" r=\"21\" fill=\"none\" stroke=\"#b67a10\" stroke-width=\"2\"/>"
                   "<polygon points=\"" + Star(32, 31, 13, 9.5, 8) + "\" fill=\"#d8950f\"/>"
                   "<polygon points=\"" + Star(32, 30, 12, 8.8, 8) + "\" fill=\"#ffe07a\"/>"
                   "<circle cx=\"32\" cy=\"30\" r=\"4\" fill=\"#d8950f\"/>";
        // The first polygon fills the whole outline, the next ones lay facets over it, and the
        // unfilled outline comes last so that no facet covers its stroke.
        case Icon::Gem:
            return "<polygon points=\"14,22 22,10 42,10 50,22 32,56\" fill=\"#2fa7cf\"/>"
                   "<polygon points=\"14,22 50,22 32,56\" fill=\"#5ad2f0\"/>"
                   "<polygon points=\"22,10 32,22 42,10\" fill=\"#bff2ff\"/>"
                   "<polygon points=\"14,22 22,10 32,22\" fill=\"#8fe6fb\"/>"
                   "<polygon points=\"42,10 50,22 32,22\" fill=\"#3cbde2\"/>"
                   "<polygon points=\"24,22 40,22 32,56\" fill=\"#9beafc\"/>"
                   "<polygon points=\"14,22 22,10 42,10 50,22 32,56\" fill=\"none\" stroke=\"#1a6f8e\" "
                   "stroke-width=\"2\" stroke-linejoin=\"round\"/>";
        // The same upright sword turned 40 degrees each way; the second one lies on top where they
        // cross.
        case Icon::Swords:
            return Sword(-40, "#dfe6f2", gold) + Sword(40, "#dfe6f2", gold);
        case Icon::DoubleSwords:
            // The crossed pair with a gold "x2" badge.
            return Sword(-40, "#dfe6f2", gold) + Sword(40, "#dfe6f2", gold) +
                   "<circle cx=\"50\" cy=\"50\" r=\"13\" fill=\"" + gold +
                   "\" stroke=\"#7a4a22\" stroke-width=\"2\"/><path d=\"M42 45 L49 55 M49 45 L42 55\" stroke=\"#3c2410\" "
                   "stroke-width=\"3\" stroke-linecap=\"round\"/><path d=\"M52 46 Q58 44 57 49 Q56 52 52 56 H58\" "
                   "fill=\"none\" stroke=\"#3c2410\" stroke-width=\"2.6\" stroke-linecap=\"round\" "
                   "stroke-linejoin=\"round\"/>";
        // The second figure is larger and drawn later, so it stands in front: its shoulders start
        // at x 24.4 and cover part of the first one's, which reach x 35.
        case Icon::Friends:
            return Person(22, 12, 1.0, "#9fb6e8") + Person(40, 8, 1.2, "#eef2fa");
        // The handles are open strokes that start on the cup's sides at x 18 and x 46. The right
        // one mirrors the left about x 32, so a change to one needs the same change to the other.
        case Icon::Trophy:
            return "<path d=\"M18 10 H46 V26 Q46 40 32 42 Q18 40 18 26 Z\" fill=\"" + gold +
                   "\"/><path d=\"M18 14 H9 Q9 28 20 31 M46 14 H55 Q55 28 44 31\" fill=\"none\" stroke=\"" + gold +
                   "\" stroke-width=\"4\" stroke-linecap=\"round\"/>"
                   "<path d=\"M24 14 V26 Q24 33 30 36\" fill=\"none\" stroke=\"#fff3b8\" stroke-width=\"3\" "
                   "stroke-linecap=\"round\"/>"
                   "<rect x=\"28\" y=\"41\" width=\"8\" height=\"9\" fill=\"#c98a12\"/>"
                   "<rect x=\"19\" y=\"50\" width=\"26\" height=\"7\" rx=\"2\" fill=\"#8b5a1c\"/>"
                   "<rect x=\"23\" y=\"52\" width=\"18\" height=\"3\" rx=\"1\" fill=\"" + gold + "\"/>";
        // The bow starts, crosses and ends at (32, 18), the middle of the ribbon's top edge, so
        // moving the ribbon means moving the bow too.
        case Icon::Gift:
            return "<rect x=\"10\" y=\"26\" width=\"44\" height=\"30\" rx=\"3\" fill=\"#d6404a\"/>"
                   "<rect x=\"7\" y=\"18\" width=\"50\" height=\"11\" rx=\"3\" fill=\"#ee5a62\"/>"
                   "<rect x=\"28\" y=\"18\" width=\"8\" height=\"38\" fill=\"" + gold +
                   "\"/><path d=\"M32 18 Q20 4 16 12 Q14 18 32 18 Q50 18 48 12 Q44 4 32 18 Z\" fill=\"none\" "
                   "stroke=\"" + gold + "\" stroke-width=\"4\" stroke-linejoin=\"round\"/>";
        case Icon::Cart:
            return "<path d=\"M6 12 H14 L20 40 H50 L56 20 H17\" fill=\"none\" stroke=\"#eef2fa\" stroke-width=\"5\" "
                   "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>"
                   "<path d=\"M19 24 H52 L48 36 H22 Z\" fill=\"" + gold +
                   "\"/><circle cx=\"24\" cy=\"50\" r=\"5\" fill=\"#eef2fa\"/>"
                   "<circle cx=\"46\" cy=\"50\" r=\"5\" fill=\"#eef2fa\"/>";
        case Icon::Gear: {
            std::string teeth;
            // Eight teeth, 45 degrees apart, make the full turn. Each reaches from y 3 to 17 while
            // the body's disc starts at y 12, so 9 units stand out and the rest is hidden under
            // the disc drawn after them.
            for (int i = 0; i < 8; ++i) {
                teeth += "<rect x=\"27\" y=\"3\" width=\"10\" height=\"14\" rx=\"2\" fill=\"#dfe6f2\" "
                         "transform=\"rotate(" + std::to_string(i * 45) + " 32 32)\"/>";
            }
            // The hub is painted in the Secondary colour, not cut out, so it looks like a hole
            // only on a ground of that colour.
            return teeth + "<circle cx=\"32\" cy=\"32\" r=\"20\" fill=\"#dfe6f2\"/>"
                           "<circle cx=\"32\" cy=\"32\" r=\"8\" fill=\"" + palette::Hex(palette::Secondary) + "\"/>";
        }
        case Icon::Home:
            return "<path d=\"M8 31 L32 9 L56 31\" fill=\"none\" stroke=\"#eef2fa\" stroke-width=\"6\" "
                   "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>"
                   "<path d=\"M15 29 V55 H49 V29 L32 14 Z\" fill=\"#eef2fa\"/>"
                   "<rect x=\"27\" y=\"38\" width=\"10\" height=\"17\" rx=\"2\" fill=\"" + gold + "\"/>";
        // A disc of radius 24 over a white one of 28 leaves a white ring 4 units wide, which sets
        // the mark off from any ground. Cross uses the same two radii, so the pair match in size.
        case Icon::Check:
            return "<circle cx=\"32\" cy=\"32\" r=\"28\" fill=\"#ffffff\"/>"
                   "<circle cx=\"32\" cy=\"32\" r=\"24\" fill=\"" + palette::Hex(palette::Right) + "\"/>"
                   "<path d=\"M19 33 L28 42 L45 23\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"7\" "
                   "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>";
        case Icon::Cross:
            return "<circle cx=\"32\" cy=\"32\" r=\"28\" fill=\"#ffffff\"/>"
                   "<circle cx=\"32\" cy=\"32\" r=\"24\" fill=\"" + palette::Hex(palette::Wrong) + "\"/>"
                   "<path d=\"M22 22 L42 42 M42 22 L22 42\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"7\" "
                   "stroke-linecap=\"round\"/>";
        // The arc runs clockwise from (32, 6) to (32, 58). Those ends are 52 apart, twice the
        // radius, so it covers exactly the right half. The ring and the dividing line come after
        // it and hide the seam.
        case Icon::FiftyFifty:
            return "<circle cx=\"32\" cy=\"32\" r=\"26\" fill=\"#eef2fa\"/>"
                   "<path d=\"M32 6 A26 26 0 0 1 32 58 Z\" fill=\"" + palette::Hex(palette::Secondary) +
                   "\"/><circle cx=\"32\" cy=\"32\" r=\"26\" fill=\"none\" stroke=\"" + gold +
                   "\" stroke-width=\"4\"/><path d=\"M32 4 V60\" stroke=\"" + gold + "\" stroke-width=\"3\"/>";
        // Two arcs of radius 20 run over the top and under the bottom, each with an arrowhead at
        // one end. The heads are separate polygons, so they must be moved by hand when an arc
        // changes.
        case Icon::ChangeQuestion:
            return "<path d=\"M50 24 A20 20 0 0 0 14 26\" fill=\"none\" stroke=\"#eef2fa\" stroke-width=\"6\" "
                   "stroke-linecap=\"round\"/><polygon points=\"56,12 56,30 40,26\" fill=\"#eef2fa\"/>"
                   "<path d=\"M14 40 A20 20 0 0 0 50 38\" fill=\"none\" stroke=\"" + gold +
                   "\" stroke-width=\"6\" stroke-linecap=\"round\"/><polygon points=\"8,52 8,34 24,38\" fill=\"" +
                   gold + "\"/>";
        // The button on top ends at y 10, just where the face of radius 24 around y 34 begins.
        case Icon::Clock:
            return "<circle cx=\"32\" cy=\"34\" r=\"24\" fill=\"#eef2fa\"/>"
                   "<circle cx=\"32\" cy=\"34\" r=\"24\" fill=\"none\" stroke=\"" + gold +
                   "\" stroke-width=\"4\"/><rect x=\"27\" y=\"4\" width=\"10\" height=\"6\" rx=\"2\" fill=\"" + gold +
                   "\"/><path d=\"M32 20 V35 L42 41\" fill=\"none\" stroke=\"#1c2440\" stroke-width=\"4\" "
                   "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>";
        // The shackle comes first and its ends reach y 28, one unit below the body's top edge at
        // 27, so the body hides them.
        case Icon::Lock:
            return "<path d=\"M20 28 V20 Q20 8 32 8 Q44 8 44 20 V28\" fill=\"none\" stroke=\"#c6cede\" "
                   "stroke-width=\"6\"/><rect x=\"13\" y=\"27\" width=\"38\" height=\"29\" rx=\"5\" fill=\"" + gold +
                   "\"/><circle cx=\"32\" cy=\"39\" r=\"4\" fill=\"#7a4a22\"/><rect x=\"30\" y=\"40\" width=\"4\" "
                   "height=\"9\" fill=\"#7a4a22\"/>";
    }
    // Reached only for a value that none of the cases names. The callers then still produce a
    // well-formed drawing, with nothing in it.
    return {};
}

struct AvatarLook {
    const char* ground;
    const char* skin;
    // Also the colour of the cloth when hairStyle is a scarf or a cap.
    const char* hair;
    const char* shirt;
    int hairStyle;  // 0 short, 1 scarf, 2 cap
};

// The array's size comes from AvatarCount, so both change together. With too few rows the
// remaining ones would hold null pointers, which Avatar must not append to a string. The order
// matters as well: AvatarFor gives out row numbers, so moving rows gives players other faces.
constexpr std::array<AvatarLook, Icons::AvatarCount> kAvatars{{
    {"#2e86de", "#f1c9a5", "#3b2a20", "#f6be2c", 0},
    {"#38b058", "#e0b088", "#1f1a17", "#eef2fa", 1},
    {"#8e5bd6", "#c98e66", "#2b1d14", "#5ad2f0", 2},
    {"#d6404a", "#f3d2b6", "#6b3f1e", "#1c2440", 0},
    {"#e08a2e", "#b97a52", "#111111", "#2e86de", 1},
    {"#23a3a3", "#f0c29a", "#4a2c18", "#d6404a", 2},
}};

}  // namespace

// The same text Get draws at its default of 128 pixels.
std::string Icons::Svg(Icon icon) { return Open(128) + Body(icon) + "</svg>"; }

Picture Icons::Get(Icon icon, int pixels) { return FromSvg(Open(pixels) + Body(icon) + "</svg>"); }

int Icons::AvatarFor(std::string_view playerId) {
    // FNV-1a: stable across runs and builds, unlike std::hash.
    std::uint32_t h = 2166136261u;
    // The byte goes in before the multiplication, and the product wraps at 32 bits as the hash
    // requires. Reading the characters as unsigned keeps a byte above 127 from being sign-extended
    // into the upper bits. The id "a" gives 3826002220, and 3826002220 % 6 is 4.
    for (unsigned char c : playerId) h = (h ^ c) * 16777619u;
    // Without the check an empty id would take the start value itself, and 2166136261 % 6 is 1,
    // not the first face.
    return playerId.empty() ? 0 : static_cast<int>(h % static_cast<std::uint32_t>(AvatarCount));
}

Picture Icons::Avatar(int variant, int pixels) {
    // In C++ the remainder of a negative number is negative, so one remainder is not enough for an
    // index: -1 gives -1, then 5 after adding 6 and taking the remainder again. 7 gives 1. Any
    // variant therefore lands on a row.
    const auto& a = kAvatars[static_cast<std::size_t>(((variant % AvatarCount) + AvatarCount) % AvatarCount)];
    std::string s = Open(pixels) + "<rect width=\"64\" height=\"64\" fill=\"" + a.ground + "\"/>" +
                    "<path d=\"M8 64 Q8 44 32 43 Q56 44 56 64 Z\" fill=\"" + a.shirt + "\"/>" +
                    "<rect x=\"27\" y=\"36\" width=\"10\" height=\"9\" fill=\"" + a.skin + "\"/>";
    // Ground, shirt and neck are already down. Each style adds the face and its covering in its
    // own order, because a scarf lies behind the face while a cap or hair lies over it.
    switch (a.hairStyle) {
        case 1:  // a scarf around the face
            // The std::string is needed because the literal and a.hair are both plain char
            // pointers, which cannot be joined with +.
            s += std::string("<ellipse cx=\"32\" cy=\"28\" rx=\"17\" ry=\"19\" fill=\"") + a.hair + "\"/>";
            s += std::string("<path d=\"M14 62 Q20 40 32 42 Q44 40 50 62 Z\" fill=\"") + a.hair + "\"/>";
            // The face is 6 units smaller than the hood in both radii, so an even band of cloth
            // shows around it.
            s += std::string("<ellipse cx=\"32\" cy=\"28\" rx=\"11\" ry=\"13\" fill=\"") + a.skin + "\"/>";
            break;
        case 2:  // a cap
            s += std::string("<ellipse cx=\"32\" cy=\"28\" rx=\"12\" ry=\"14\" fill=\"") + a.skin + "\"/>";
            s += std::string("<path d=\"M19 22 Q20 9 32 9 Q44 9 45 22 Z\" fill=\"") + a.hair + "\"/>";
            // Covers y 20 to 24 and so hides the cap's straight lower edge at y 22.
            s += "<rect x=\"17\" y=\"20\" width=\"30\" height=\"4\" rx=\"2\" fill=\"#ffffff\" opacity=\"0.8\"/>";
            break;
        // Style 0 and any number without a case of its own get short hair.
        default:
            s += std::string("<ellipse cx=\"32\" cy=\"28\" rx=\"12\" ry=\"14\" fill=\"") + a.skin + "\"/>";
            s += std::string("<path d=\"M20 26 Q19 12 32 12 Q45 12 44 26 Q40 17 32 18 Q24 17 20 26 Z\" fill=\"") +
                 a.hair + "\"/>";
            break;
    }
    // Eyes and mouth come last, shared by all styles, so neither skin nor cloth can cover them.
    // They sit evenly about x 32, the middle of the face.
    s += "<circle cx=\"27.5\" cy=\"29\" r=\"1.8\" fill=\"#1c2440\"/><circle cx=\"36.5\" cy=\"29\" r=\"1.8\" "
         "fill=\"#1c2440\"/><path d=\"M28 35 Q32 38 36 35\" fill=\"none\" stroke=\"#8a4a3a\" stroke-width=\"1.6\" "
         "stroke-linecap=\"round\"/></svg>";
    return FromSvg(s);
}

// Hex writes no alpha, so the corners come out opaque even when ground is translucent.
Picture Icons::AvatarMask(engine::ui::Color ground, int pixels) {
    // The ground with a round hole (even-odd fill), then the ring on the hole's edge.
    const std::string g = palette::Hex(ground);
    // The hole is drawn as two half circles because SVG leaves out an arc that ends where it
    // began. Both have radius 30, like the ring, whose 3-unit stroke covers the edge from 28.5 to
    // 31.5.
    return FromSvg(Open(pixels) + "<path fill-rule=\"evenodd\" fill=\"" + g +
                   "\" d=\"M0 0 H64 V64 H0 Z M2 32 A30 30 0 1 0 62 32 A30 30 0 1 0 2 32 Z\"/>"
                   "<circle cx=\"32\" cy=\"32\" r=\"30\" fill=\"none\" stroke=\"" + palette::Hex(palette::Money) +
                   "\" stroke-width=\"3\"/></svg>");
}

Picture Icons::Castle() {
    const std::string gold = palette::Hex(palette::Money);
    // One unit is one pixel here, so the coordinates below are pixel positions in the finished
    // picture.
    std::string s = Open(480, 360, 480, 360);
    // No sky is painted: what lies behind the picture shows through. The crescent is a light disc
    // partly covered by a dark one of a fixed colour, so it looks right only over a similar dark
    // ground.
    s += "<defs><linearGradient id=\"hill\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" "
         "stop-color=\"#3f6a4a\"/><stop offset=\"1\" stop-color=\"#203a2c\"/></linearGradient>"
         "<linearGradient id=\"wall\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\"><stop offset=\"0\" stop-color=\"#e8d3a2\"/>"
         "<stop offset=\"1\" stop-color=\"#b89a62\"/></linearGradient>"
         "<radialGradient id=\"moon\"><stop offset=\"0\" stop-color=\"#fff6cf\"/><stop offset=\"1\" "
         "stop-color=\"#fff6cf\" stop-opacity=\"0\"/></radialGradient></defs>";
    // Moon glow and crescent, the hill, then the walls and towers.
    s += "<circle cx=\"390\" cy=\"70\" r=\"60\" fill=\"url(#moon)\" opacity=\"0.5\"/>"
         "<circle cx=\"390\" cy=\"70\" r=\"26\" fill=\"#fff3c4\"/><circle cx=\"402\" cy=\"62\" r=\"24\" "
         "fill=\"#121c3a\"/>";
    s += "<path d=\"M0 360 L0 300 Q120 240 240 250 Q360 240 480 300 L480 360 Z\" fill=\"url(#hill)\"/>";
    // Coordinates are the left edge, the width, and the top and bottom heights; bottom must be the
    // larger number, as the difference becomes the rectangle's height. The wall is 262 - 160 = 102
    // high.
    auto tower = [&](int x, int w, int top, int bottom) {
        std::string t = "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(top) + "\" width=\"" +
                        std::to_string(w) + "\" height=\"" + std::to_string(bottom - top) +
                        "\" fill=\"url(#wall)\" stroke=\"#7d6438\" stroke-width=\"2\"/>";
        // One battlement for each whole 12 units, 8 wide with a gap of 4. The division drops the
        // rest: a width of 56 gives four, the last ending 46 units in, and 240 gives twenty.
        for (int i = 0; i < w / 12; ++i)
            t += "<rect x=\"" + std::to_string(x + 2 + i * 12) + "\" y=\"" + std::to_string(top - 10) +
                 "\" width=\"8\" height=\"10\" fill=\"#d9c08a\" stroke=\"#7d6438\" stroke-width=\"1.5\"/>";
        // Half the width less half the window's 10 units centres it: for x 92 and width 56 it
        // starts at 115, around the tower's middle at 120.
        t += "<rect x=\"" + std::to_string(x + w / 2 - 5) + "\" y=\"" + std::to_string(top + 24) +
             "\" width=\"10\" height=\"18\" rx=\"5\" fill=\"" + gold + "\"/>";
        return t;
    };
    // The wall goes first because its ends, x 120 and 360, are the middles of the two side towers,
    // which then cover them.
    s += tower(120, 240, 160, 262);  // the curtain wall
    // Their battlements top out at y 100, where the flagpoles further down begin; a new tower
    // height needs new flag coordinates.
    s += tower(92, 56, 110, 262) + tower(332, 56, 110, 262);
    // Centred on x 240, like the dome and the gate, and drawn over the wall so that it stands in
    // front.
    s += tower(200, 80, 70, 200);    // the keep
    // The keep's dome with its crescent, the gate and the flags.
    s += "<path d=\"M210 70 Q240 20 270 70 Z\" fill=\"" + gold + "\" stroke=\"#9a6a10\" stroke-width=\"2\"/>"
         "<path d=\"M240 14 V30\" stroke=\"" + gold + "\" stroke-width=\"3\"/>"
         "<circle cx=\"240\" cy=\"12\" r=\"5\" fill=\"" + gold + "\"/>"
         "<path d=\"M216 262 V226 Q240 196 264 226 V262 Z\" fill=\"#4a2f18\" stroke=\"#7d6438\" stroke-width=\"2\"/>"
         "<path d=\"M120 100 V70 L146 78 L120 86\" fill=\"#d6404a\" stroke=\"#7d6438\" stroke-width=\"2\"/>"
         "<path d=\"M360 100 V70 L386 78 L360 86\" fill=\"#d6404a\" stroke=\"#7d6438\" stroke-width=\"2\"/>";
    // A road from the gate down the hill.
    s += "<path d=\"M222 262 Q200 310 160 360 L320 360 Q280 310 258 262 Z\" fill=\"#e9d7a4\" opacity=\"0.85\"/>";
    s += "</svg>";
    return FromSvg(s);
}
