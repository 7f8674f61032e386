/*
 * Assembles the common pieces of a screen out of child objects and components. Rect is the base:
 * it gives a child its RectTransform, and Panel, Label and the larger builders add images, text
 * and layout on top of it. Builders return the part a caller is likely to change later, such as
 * the text or the image, and not always the outermost object. Sizes are set when a piece is built;
 * FitArea also reads its parent's placement, so the parent must be laid out before it runs.
 */
#include "game/ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/ui/Canvas.h"
#include "game/ui/Palette.h"

using namespace engine::ui;

engine::GameObject& Widgets::Layer(engine::GameObject& object, int sortOrder) {
    if (!object.GetComponent<RectTransform>()) object.AddComponent<RectTransform>().Stretch();
    object.AddComponent<Canvas>(sortOrder);
    return object;
}

// The builders below fetch this RectTransform without a null check, so it has to be added here.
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
    // The name "Text" is what Caption searches for; renaming it here would make Caption return
    // null.
    auto& text = Label(o, "Text", std::move(caption), fontSize);
    text.SetBold(true).SetAlignment(HAlign::Center);
    text.Owner().GetComponent<RectTransform>()->Stretch(8, 4, 8, 4);
    return button;
}

Text* Widgets::Caption(engine::GameObject& button) {
    auto* child = button.FindChild("Text");
    return child ? child->GetComponent<Text>() : nullptr;
}

engine::GameObject& Widgets::ContentArea(engine::GameObject& parent, std::string name, Fit fit) {
    auto& o = Rect(parent, std::move(name));
    // Margins run left, bottom, right, top, which leaves the footer and header strips free.
    o.GetComponent<RectTransform>()->Stretch(0, FooterHeight, 0, HeaderHeight);
    FitArea(o, DesignHeight, fit);
    return o;
}

// Shrinks an area that is too low for its design, and narrows one that is too wide. With a design
// height of 625, an area placed at 400 x 500 gets scale 0.8 and a size of 500 x 625 in its own
// units, which draws as 400 x 500 again. Afterwards the size is fixed and no longer stretches with
// the parent.
void Widgets::FitArea(engine::GameObject& area, float designHeight, Fit fit, float maxWidth) {
    auto* rect = area.GetComponent<RectTransform>();
    const auto* parent = area.Parent() ? area.Parent()->GetComponent<RectTransform>() : nullptr;
    if (!rect || !parent || designHeight <= 0) return;
    RectF outer;
    LayoutTransform unused;
    parent->Locate(outer, unused);
    const RectF placed = rect->Resolve(outer);
    const float scale = fit == Fit::Scale ? std::min(1.0f, placed.h / designHeight) : 1.0f;
    // An area that already fits keeps its stretching anchors.
    if (scale >= 1 && placed.w <= maxWidth) return;
    // The limit counts in the area's own units, before scaling.
    const float width = std::min(placed.w / scale, maxWidth);
    // The same top edge and centre, now at a fixed size in its own units, scaled from its top.
    rect->SetAnchors({0.5f, 1}, {0.5f, 1}).SetPivot({0.5f, 1});
    rect->SetSizeDelta({width, placed.h / scale});
    // The offset between the two top centres. In a parent of height 800 starting at 0, an area
    // from 60 to 760 gets y = -40.
    rect->SetAnchoredPosition({placed.x + placed.w / 2 - (outer.x + outer.w / 2), placed.y + placed.h - (outer.y + outer.h)});
    rect->SetLocalScale({scale, scale});
}

engine::ui::Image& Widgets::IconImage(engine::GameObject& parent, std::string name, Icon icon, Vec2 anchor, float size,
                                      Vec2 pos) {
    auto& o = Rect(parent, std::move(name));
    o.GetComponent<RectTransform>()->Place(anchor, {size, size}, pos);
    auto& image = o.AddComponent<Image>(Color{255, 255, 255, 255}, false);
    // Drawn at the size it is shown at, with any fraction of a pixel dropped.
    image.SetPicture(Icons::Get(icon, static_cast<int>(size))).SetPreserveAspect(true);
    return image;
}

void Widgets::AddIcon(engine::ui::Button& button, Icon icon, IconPlace place, float size) {
    auto& o = button.Owner();
    // Null for a button without a caption; the icon is still added and only the margins are
    // skipped.
    auto* caption = Caption(o);
    if (place == IconPlace::Above) {
        IconImage(o, o.Name() + "Icon", icon, {0.5f, 1}, size, {0, -6});
        if (caption) caption->Owner().GetComponent<RectTransform>()->Stretch(4, 2, 4, size + 4);
        return;
    }
    IconImage(o, o.Name() + "Icon", icon, {1, 0.5f}, size, {-14, 0});
    // The right margin grows with the icon to keep the words clear of it: 44 for a size of 24.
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

engine::ui::Image& Widgets::Avatar(engine::GameObject& parent, std::string name, float size, Color ground) {
    // The name is moved away here, so the later names are taken from the object. Half the size as
    // corner radius makes the square a disc.
    auto& o = Panel(parent, std::move(name), ground, size / 2);
    o.GetComponent<Image>()->SetRaycastTarget(false);
    o.GetComponent<RectTransform>()->SetSizeDelta({size, size});
    // The picture lives in a holder under the frame, so a fresh one can take its place.
    auto& holder = Rect(o, o.Name() + "Face");
    holder.GetComponent<RectTransform>()->Stretch();
    auto& image = AvatarImage(holder);
    // Added after the holder so that the frame lies over the face.
    AvatarMask(o, ground);
    return image;
}

engine::ui::Image& Widgets::AvatarImage(engine::GameObject& holder) {
    std::string name = holder.Name();
    // Cuts the four letters of the suffix, so "MeFace" gives a child called "MeImage". The
    // function adds an image and removes none.
    if (name.ends_with("Face")) name.resize(name.size() - 4);
    auto& face = Rect(holder, name + "Image");
    face.GetComponent<RectTransform>()->Stretch();
    auto& image = face.AddComponent<Image>(Color{255, 255, 255, 255}, false);
    image.SetPicture(AvatarPicture()).SetPreserveAspect(true);
    return image;
}

engine::GameObject& Widgets::Versus(engine::GameObject& parent, std::string name, std::string text, float size) {
    auto& disc = Panel(parent, std::move(name), palette::Money, size / 2);
    disc.GetComponent<Image>()->SetRaycastTarget(false);
    disc.GetComponent<RectTransform>()->SetSizeDelta({size, size});
    // The font follows the disc: a size of 60 gives 25, the fraction dropped.
    auto& words = Label(disc, disc.Name() + "Text", std::move(text), static_cast<int>(size * 0.42f), palette::TextOnMoney);
    words.Owner().GetComponent<RectTransform>()->Stretch();
    words.SetBold(true).SetAlignment(HAlign::Center, VAlign::Middle);
    return disc;
}

Text& Widgets::CountPill(engine::GameObject& parent, std::string name, Icon icon, Color color, int fontSize) {
    auto& pill = Panel(parent, name + "Pill", palette::Pill, palette::Corner);
    pill.GetComponent<Image>()->SetRaycastTarget(false);
    // The number takes the bare name, while the pill and icon get suffixes, so a search by name
    // finds the text.
    auto& number = Label(pill, name, "0", fontSize, color);
    number.SetBold(true).SetAlignment(HAlign::Center, VAlign::Middle);
    number.Owner().GetComponent<RectTransform>()->Stretch(40, 0, 8, 0);
    // The icon is the number's child, so what animates the number finds it.
    auto& mark = IconImage(number.Owner(), name + "Icon", icon, {0, 0.5f}, 30, {-34, 0});
    // With the pivot on the icon's left edge, -34 from the number's start at 40 puts it 6 units
    // into the pill; 30 wide, it ends 4 units before the number.
    mark.Owner().GetComponent<RectTransform>()->SetPivot({0, 0.5f});
    return number;
}

Text& Widgets::Title(engine::GameObject& parent, std::string text, Icon icon, float top, float height) {
    auto& band = Rect(parent, "TitleBand");
    auto& r = *band.GetComponent<RectTransform>();
    r.SetAnchors({0, 1}, {1, 1}).SetPivot({0.5f, 1});
    // Offsets count down from the parent's top edge: top 10 and height 50 place the band between
    // -60 and -10.
    r.SetOffsetMin({style::kMargin, -(top + height)});
    r.SetOffsetMax({-style::kMargin, -top});
    auto& title = Label(band, "Title", std::move(text), style::kFontTitle, palette::Money);
    title.SetBold(true).SetAlignment(HAlign::Center, VAlign::Middle);
    // Equal insets on both sides keep the title centred in the band although only the right side
    // holds an icon.
    title.Owner().GetComponent<RectTransform>()->Stretch(height, 0, height, 0);
    // The icon at the band's right end, where Arabic starts.
    auto& mark = IconImage(band, "TitleIcon", icon, {1, 0.5f}, height - 12, {-4, 0});
    mark.Owner().GetComponent<RectTransform>()->SetPivot({1, 0.5f});
    return title;
}

// Variant 0 is also the face that an empty player id gets.
Picture Widgets::AvatarPicture() { return Icons::Avatar(0, AvatarPixels); }
