/*
 * Turns widget drawing calls in float coordinates into calls on the drawing surface in whole
 * pixels. Pictures pass through Ensure, which loads them on first use and keeps the outcome in the
 * picture's own record, while loaded_ remembers what this painter put in the image store. EndFrame
 * periodically hands back images whose picture is gone, and the destructor hands back the rest.
 * Clips form a stack in which each entry already lies within the one below.
 */
#include "engine/sdl/RendererPainter.h"

#include <cmath>

#include "platform/Log.h"

namespace engine::sdl {

// images_ is a reference, so the image store must still exist when the painter is destroyed.
RendererPainter::~RendererPainter() {
    for (auto& [token, image] : loaded_) images_.ReleaseImage(image);
}

Rect RendererPainter::Pixels(const ui::RectF& r) {
    // Round the edges, not the size, so neighbouring widgets meet without gaps.
    const int x0 = static_cast<int>(std::lround(r.x)), y0 = static_cast<int>(std::lround(r.y));
    // Two widgets 10.4 wide, side by side from 0, get edges 0, 10 and 21, so their widths are 10
    // and 11.
    const int x1 = static_cast<int>(std::lround(r.x + r.w)), y1 = static_cast<int>(std::lround(r.y + r.h));
    return {x0, y0, x1 - x0, y1 - y0};
}

void RendererPainter::FillRect(const ui::RectF& rect, ui::Color color, float radius) {
    if (color.a == 0) return;
    const Rect r = Pixels(rect);
    if (radius >= 1) surface_.FillRoundedRect(r, static_cast<int>(std::lround(radius)), ToColor(color));
    else surface_.FillRect(r, ToColor(color));
}

const ui::Picture::Loaded* RendererPainter::Ensure(const ui::Picture& picture) {
    ui::Picture::Loaded* loaded = picture.Load();
    if (!loaded) return nullptr;
    // A record filled by another painter is not reused: it is wiped and the picture loaded again
    // here. A failed attempt counts as tried, so a bad picture is not reloaded and logged every
    // frame.
    if (loaded->loader == this && loaded->tried) return loaded;
    *loaded = {};
    loaded->loader = this;
    loaded->tried = true;
    platform::Expected<Image> load = !picture.FromMemory() ? images_.LoadImage(picture.File())
                                     : picture.IsOwnArt()  ? images_.LoadOwnArt(picture.Bytes())
                                                           : images_.LoadImage(picture.Bytes());
    if (!load) {
        loaded->error = load.error().message;
        platform::Log::Warning(loaded->error);
        return loaded;
    }
    loaded->id = load->id;
    loaded->width = load->width;
    loaded->height = load->height;
    // The token is held weakly: it tells EndFrame when the picture is gone without keeping it
    // alive.
    loaded_.emplace_back(picture.Token(), *load);
    return loaded;
}

void RendererPainter::DrawPicture(const ui::Picture& picture, const ui::RectF& rect, ui::Color tint) {
    const auto* loaded = Ensure(picture);
    if (!loaded || loaded->id == 0 || tint.a == 0) return;
    surface_.DrawImage(Image{loaded->id, loaded->width, loaded->height}, Pixels(rect), ToColor(tint));
}

ui::Vec2 RendererPainter::PictureSize(const ui::Picture& picture) {
    // Asking for the size loads the picture if needed, so layout can cause the first load.
    const auto* loaded = Ensure(picture);
    if (!loaded) return {};
    return {static_cast<float>(loaded->width), static_cast<float>(loaded->height)};
}

void RendererPainter::DrawText(std::span<const std::string> lines, const ui::RectF& rect, const ui::TextLook& look) {
    TextStyle style;
    style.size = look.size;
    style.bold = look.bold;
    style.color = ToColor(look.color);
    style.lineSpacing = look.lineSpacing;
    TextAlign align;
    switch (look.horizontal) {
        case ui::HAlign::Left: align.horizontal = HAlign::Left; break;
        case ui::HAlign::Center: align.horizontal = HAlign::Center; break;
        case ui::HAlign::Right: align.horizontal = HAlign::Right; break;
        case ui::HAlign::Auto: align.horizontal = HAlign::Auto; break;
    }
    switch (look.vertical) {
        case ui::VAlign::Top: align.vertical = VAlign::Top; break;
        case ui::VAlign::Middle: align.vertical = VAlign::Middle; break;
        case ui::VAlign::Bottom: align.vertical = VAlign::Bottom; break;
    }
    surface_.DrawText(style, Pixels(rect), lines, align);
}

float RendererPainter::MeasureLine(std::string_view line, int size, bool bold) {
    TextStyle style;
    style.size = size;
    style.bold = bold;
    return static_cast<float>(surface_.MeasureText(style, line).w);
}

float RendererPainter::LineHeight(int size, float lineSpacing) {
    TextStyle style;
    style.size = size;
    style.lineSpacing = lineSpacing;
    const std::string line;
    return static_cast<float>(surface_.MeasureText(style, std::span<const std::string>(&line, 1)).h);
}

void RendererPainter::PushClip(const ui::RectF& rect) {
    // Storing the intersection keeps a nested clip inside its parent and lets PopClip restore the
    // previous area by reading the new top.
    const ui::RectF clip = clips_.empty() ? rect : clips_.back().Intersect(rect);
    clips_.push_back(clip);
    surface_.SetClip(Pixels(clip));
}

void RendererPainter::PopClip() {
    if (clips_.empty()) return;
    clips_.pop_back();
    if (clips_.empty()) surface_.SetClip(std::nullopt);
    else surface_.SetClip(Pixels(clips_.back()));
}

void RendererPainter::EndFrame() {
    clips_.clear();
    // Pictures come and go with scenes; a look once a second is plenty.
    if (++frames_ % 60 != 0) return;
    // The store's image is released before the entry goes, since the entry holds the only handle
    // kept here.
    std::erase_if(loaded_, [this](auto& entry) {
        if (!entry.first.expired()) return false;
        images_.ReleaseImage(entry.second);
        return true;
    });
}

}  // namespace engine::sdl
