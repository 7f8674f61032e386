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

namespace {

void Put16(std::vector<std::byte>& b, std::uint16_t v) {
    b.push_back(std::byte(v & 0xFF));
    b.push_back(std::byte(v >> 8));
}
void Put32(std::vector<std::byte>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::byte((v >> (8 * i)) & 0xFF));
}

}  // namespace

Picture Widgets::AvatarPicture() {
    // A 32-bit BMP, bottom-up rows, with alpha: every drawing layer reads it.
    constexpr int n = 96;
    std::vector<std::byte> bmp;
    const std::uint32_t pixels = n * n * 4;
    bmp.push_back(std::byte('B'));
    bmp.push_back(std::byte('M'));
    Put32(bmp, 14 + 108 + pixels);
    Put32(bmp, 0);
    Put32(bmp, 14 + 108);
    // BITMAPV4HEADER so the alpha channel is honoured.
    Put32(bmp, 108);
    Put32(bmp, n);
    Put32(bmp, n);
    Put16(bmp, 1);
    Put16(bmp, 32);
    Put32(bmp, 3);  // bit fields
    Put32(bmp, pixels);
    Put32(bmp, 2835);
    Put32(bmp, 2835);
    Put32(bmp, 0);
    Put32(bmp, 0);
    Put32(bmp, 0x00FF0000);
    Put32(bmp, 0x0000FF00);
    Put32(bmp, 0x000000FF);
    Put32(bmp, 0xFF000000);
    Put32(bmp, 0x73524742);  // sRGB
    for (int i = 0; i < 48; ++i) bmp.push_back(std::byte(0));  // end points and gamma
    const float c = n / 2.0f;
    for (int row = 0; row < n; ++row) {
        const float y = static_cast<float>(n - 1 - row) + 0.5f;  // top-down coordinate
        for (int col = 0; col < n; ++col) {
            const float x = static_cast<float>(col) + 0.5f;
            const float d = std::hypot(x - c, y - c);
            Color px{0, 0, 0, 0};
            if (d <= c) {
                px = style::kPrimary;
                const bool head = std::hypot(x - c, y - n * 0.38f) < n * 0.17f;
                const bool body = std::hypot((x - c) / 1.25f, y - n * 0.92f) < n * 0.34f;
                if (head || body) px = {236, 240, 248, 255};
            }
            bmp.push_back(std::byte(px.b));
            bmp.push_back(std::byte(px.g));
            bmp.push_back(std::byte(px.r));
            bmp.push_back(std::byte(px.a));
        }
    }
    return Picture::FromOwnArt(bmp);
}
