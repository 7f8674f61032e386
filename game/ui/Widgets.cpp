#include "game/ui/Widgets.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/ui/Canvas.h"

using namespace engine::ui;

engine::GameObject& Widgets::Layer(engine::GameObject& object, int sortOrder) {
    if (!object.GetComponent<RectTransform>()) object.AddComponent<RectTransform>().Stretch();
    object.AddComponent<Canvas>(sortOrder);
    return object;
}

engine::GameObject& Widgets::Rect(engine::GameObject& parent, std::string name) {
    auto& o = parent.CreateChild(std::move(name));
    o.AddComponent<RectTransform>();
    return o;
}

engine::GameObject& Widgets::Panel(engine::GameObject& parent, std::string name, Color color, float radius) {
    auto& o = Rect(parent, std::move(name));
    o.AddComponent<Image>(color).SetCornerRadius(radius);
    return o;
}

Text& Widgets::Label(engine::GameObject& parent, std::string name, std::string text, int size, Color color) {
    auto& o = Rect(parent, std::move(name));
    return o.AddComponent<Text>(std::move(text), size, color);
}

engine::ui::Button& Widgets::Button(engine::GameObject& parent, std::string name, std::string caption, Color color,
                                    int fontSize) {
    auto& o = Panel(parent, std::move(name), color, style::kButtonRadius);
    auto& button = o.AddComponent<engine::ui::Button>();
    auto& text = Label(o, "Text", std::move(caption), fontSize);
    text.SetBold(true).SetAlignment(HAlign::Center);
    text.Owner().GetComponent<RectTransform>()->Stretch(8, 4, 8, 4);
    return button;
}

Text* Widgets::Caption(engine::GameObject& button) {
    auto* child = button.FindChild("Text");
    return child ? child->GetComponent<Text>() : nullptr;
}

engine::GameObject& Widgets::ContentArea(engine::GameObject& parent, std::string name) {
    auto& o = Rect(parent, std::move(name));
    o.GetComponent<RectTransform>()->Stretch(0, FooterHeight, 0, HeaderHeight);
    return o;
}

engine::ui::Image& Widgets::IconImage(engine::GameObject& parent, std::string name, Icon icon, Vec2 anchor, float size,
                                      Vec2 pos) {
    auto& o = Rect(parent, std::move(name));
    o.GetComponent<RectTransform>()->Place(anchor, {size, size}, pos);
    auto& image = o.AddComponent<Image>(Color{255, 255, 255, 255}, false);
    image.SetPicture(Icons::Get(icon, static_cast<int>(size))).SetPreserveAspect(true);
    return image;
}

void Widgets::AddIcon(engine::ui::Button& button, Icon icon, IconPlace place, float size) {
    auto& o = button.Owner();
    auto* caption = Caption(o);
    if (place == IconPlace::Above) {
        IconImage(o, o.Name() + "Icon", icon, {0.5f, 1}, size, {0, -6});
        if (caption) caption->Owner().GetComponent<RectTransform>()->Stretch(4, 2, 4, size + 4);
        return;
    }
    IconImage(o, o.Name() + "Icon", icon, {1, 0.5f}, size, {-14, 0});
    if (caption) caption->Owner().GetComponent<RectTransform>()->Stretch(10, 4, size + 20, 4);
}

engine::ui::Image& Widgets::AvatarMask(engine::GameObject& avatar, Color ground) {
    auto& o = Rect(avatar, avatar.Name() + "Mask");
    o.GetComponent<RectTransform>()->Stretch();
    auto& image = o.AddComponent<Image>(Color{255, 255, 255, 255}, false);
    const auto* rect = avatar.GetComponent<RectTransform>();
    // A stretched avatar has no size of its own: the frame is drawn at a good size and scaled.
    const int pixels = rect && rect->SizeDelta().x > 0 ? static_cast<int>(rect->SizeDelta().x) : 128;
    image.SetPicture(Icons::AvatarMask(ground, pixels));
    return image;
}

Picture Widgets::AvatarPicture() { return Icons::Avatar(0, AvatarPixels); }
