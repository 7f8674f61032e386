#pragma once
// Builders of the game's styled widgets (panels, labels, rounded buttons with their
// "Text" caption, full-screen layers) and the frame's fixed measures, shared by every
// scene builder so that all screens look alike.
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Picture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Style.h"
#include "engine/ui/Text.h"
#include "game/ui/Icons.h"

class Widgets {
public:
    Widgets() = delete;

    // Heights of the persistent header and footer; scene content goes between them.
    static constexpr float HeaderHeight = 110;
    static constexpr float FooterHeight = 120;

    // Draw order of the widget trees (engine::ui::Canvas): the scene's own is 0.
    static constexpr int BackgroundOrder = -100;
    static constexpr int FrameOrder = 50;
    static constexpr int LoadingOrder = 90;
    static constexpr int DialogsOrder = 100;
    static constexpr int AdsOrder = 200;

    // A root widget tree over the whole screen, drawn at the given order.
    static engine::GameObject& Layer(engine::GameObject& object, int sortOrder);
    // A child with a layout rectangle only.
    static engine::GameObject& Rect(engine::GameObject& parent, std::string name);
    // A coloured, optionally rounded panel.
    static engine::GameObject& Panel(engine::GameObject& parent, std::string name, engine::ui::Color color,
                                     float radius = engine::ui::style::kButtonRadius);
    // A text; Arabic is shaped and right-aligned, Latin stays as it is.
    static engine::ui::Text& Label(engine::GameObject& parent, std::string name, std::string text,
                                   int size = engine::ui::style::kFontBody,
                                   engine::ui::Color color = engine::ui::style::kText);
    // A rounded button with its caption in a child named "Text".
    static engine::ui::Button& Button(engine::GameObject& parent, std::string name, std::string caption,
                                      engine::ui::Color color = engine::ui::style::kPrimary,
                                      int fontSize = engine::ui::style::kFontButton);
    // The caption child of a button made here.
    static engine::ui::Text* Caption(engine::GameObject& button);
    // How a scene's content meets an area lower than the one it was drawn for (a wide
    // window): a layout of fixed heights shrinks as a whole to fit, a layout that stretches
    // (a list) takes the height it gets. Either keeps to a readable column on a wide screen.
    enum class Fit { Scale, Reflow };
    // The height scene layouts are drawn for: between header and footer on a phone.
    static constexpr float DesignHeight = 730;
    // The widest a scene's column grows, in its own units.
    static constexpr float MaxContentWidth = 760;
    // The area between header and footer, for a scene's own widgets.
    static engine::GameObject& ContentArea(engine::GameObject& parent, std::string name = "Content",
                                           Fit fit = Fit::Scale);
    // Fits an area already placed in its parent to content drawn designHeight high: lower
    // than that, it keeps designHeight in its own units and is scaled down to fit (Scale);
    // wider than maxWidth, it is a centred column. Done once, as the scene is built:
    // the screen keeps its size for the run.
    static void FitArea(engine::GameObject& area, float designHeight, Fit fit = Fit::Scale,
                        float maxWidth = MaxContentWidth);

    // A picture of the icon set that takes no taps, at a fixed size at one anchor point.
    static engine::ui::Image& IconImage(engine::GameObject& parent, std::string name, Icon icon,
                                        engine::ui::Vec2 anchor, float size, engine::ui::Vec2 pos = {});
    // Puts an icon on a button made here: beside its caption (on the right, where Arabic
    // starts) or above it (a tab of the footer).
    enum class IconPlace { Leading, Above };
    static void AddIcon(engine::ui::Button& button, Icon icon, IconPlace place = IconPlace::Leading, float size = 44);
    // The round frame over an avatar: the avatar shows as a disc on the given ground.
    static engine::ui::Image& AvatarMask(engine::GameObject& avatar, engine::ui::Color ground);
    // A player's picture, size units square, as a disc in the round frame on the given
    // ground; it shows the default face until a picture is set on the returned image. The
    // caller places it: its object is name, the picture "<name>Image" in the holder
    // "<name>Face", under the frame "<name>Mask".
    static engine::ui::Image& Avatar(engine::GameObject& parent, std::string name, float size,
                                     engine::ui::Color ground = engine::ui::style::kPanel);
    // The picture inside an avatar's holder (the default face until one is loaded).
    static engine::ui::Image& AvatarImage(engine::GameObject& holder);
    // The small disc between two players' cards ("VS", "ضد").
    static engine::GameObject& Versus(engine::GameObject& parent, std::string name, std::string text, float size);
    // A dark pill ("<name>Pill") with an icon at its left end ("<name>Icon", the number's
    // child) and a bold number beside it: the coins of a result card, a count of right or
    // wrong answers. Returns the number.
    static engine::ui::Text& CountPill(engine::GameObject& parent, std::string name, Icon icon,
                                       engine::ui::Color color, int fontSize = engine::ui::style::kFontHeading);
    // A scene's title over its content, with the icon of the way in beside it.
    static engine::ui::Text& Title(engine::GameObject& parent, std::string text, Icon icon, float top = 6,
                                   float height = 60);

    // The size the header and the cards show avatars at.
    static constexpr int AvatarPixels = 80;
    // The face shown for a player without a picture (the first of the default set).
    static engine::ui::Picture AvatarPicture();
};
