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
                                     float radius = engine::ui::style::kPanelRadius);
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
    // The area between header and footer, for a scene's own widgets.
    static engine::GameObject& ContentArea(engine::GameObject& parent, std::string name = "Content");

    // A picture of the icon set that takes no taps, at a fixed size at one anchor point.
    static engine::ui::Image& IconImage(engine::GameObject& parent, std::string name, Icon icon,
                                        engine::ui::Vec2 anchor, float size, engine::ui::Vec2 pos = {});
    // Puts an icon on a button made here: beside its caption (on the right, where Arabic
    // starts) or above it (a tab of the footer).
    enum class IconPlace { Leading, Above };
    static void AddIcon(engine::ui::Button& button, Icon icon, IconPlace place = IconPlace::Leading, float size = 44);
    // The round frame over an avatar: the avatar shows as a disc on the given ground.
    static engine::ui::Image& AvatarMask(engine::GameObject& avatar, engine::ui::Color ground);

    // The size the header and the cards show avatars at.
    static constexpr int AvatarPixels = 80;
    // The face shown for a player without a picture (the first of the default set).
    static engine::ui::Picture AvatarPicture();
};
