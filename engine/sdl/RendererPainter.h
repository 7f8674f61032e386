#pragma once
// Draws widgets on the renderer's drawing surface: colours and text looks become the
// surface's, pictures are loaded into its image store on first use and released once no
// widget holds them any more.
#include <memory>
#include <utility>
#include <vector>

#include "engine/sdl/Renderer.h"
#include "engine/ui/Painter.h"

namespace engine::sdl {

class RendererPainter final : public ui::Painter {
public:
    explicit RendererPainter(Renderer& renderer)
        : surface_(renderer.GetSurface()), images_(renderer.GetImages()) {}
    ~RendererPainter() override;
    RendererPainter(const RendererPainter&) = delete;
    RendererPainter& operator=(const RendererPainter&) = delete;

    void FillRect(const ui::RectF& rect, ui::Color color, float radius) override;
    void DrawPicture(const ui::Picture& picture, const ui::RectF& rect, ui::Color tint) override;
    ui::Vec2 PictureSize(const ui::Picture& picture) override;
    void DrawText(std::span<const std::string> lines, const ui::RectF& rect, const ui::TextLook& look) override;
    float MeasureLine(std::string_view shapedLine, int size, bool bold) override;
    float LineHeight(int size, float lineSpacing) override;
    void PushClip(const ui::RectF& rect) override;
    void PopClip() override;

    // After each frame: lets go of pictures nobody shows any more.
    void EndFrame();
    std::size_t LoadedPictures() const { return loaded_.size(); }

    static Rect Pixels(const ui::RectF& r);
    static Color ToColor(ui::Color c) { return {c.r, c.g, c.b, c.a}; }

private:
    const ui::Picture::Loaded* Ensure(const ui::Picture& picture);

    DrawingSurface& surface_;
    ImageStore& images_;
    std::vector<ui::RectF> clips_;
    std::vector<std::pair<std::weak_ptr<const void>, Image>> loaded_;
    unsigned frames_ = 0;
};

}  // namespace engine::sdl
