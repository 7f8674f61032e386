#pragma once
// The drawing calls of a frame — fills, rounded fills, text and pictures, clipped — into
// the display's frame. Fills, corners and text are written straight into the frame's
// memory (Raster) unless the config says to draw through SDL; pictures are drawn by the
// frame's software renderer from the image store's textures. Knows nothing of objects
// or widgets; those draw through it.
#include <SDL.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/sdl/CornerCache.h"
#include "engine/sdl/DrawTypes.h"
#include "engine/sdl/FontCache.h"
#include "engine/sdl/ImageStore.h"
#include "engine/sdl/Raster.h"
#include "engine/sdl/TextRenderer.h"
#include "platform/Expected.h"

namespace engine::sdl {

class DrawingSurface {
    struct Key {};

public:
    // Draws into frame through target (the display's); pictures come from images. Fails
    // when no usable font is installed.
    static platform::Expected<std::unique_ptr<DrawingSurface>> Open(SDL_Renderer* target, SDL_Surface* frame,
                                                                    const ImageStore& images, bool drawInMemory);
    DrawingSurface(Key, SDL_Renderer* target, SDL_Surface* frame, const ImageStore& images, bool drawInMemory);
    DrawingSurface(const DrawingSurface&) = delete;
    DrawingSurface& operator=(const DrawingSurface&) = delete;
    ~DrawingSurface();

    void BeginFrame(Color clear);
    void FillRect(Rect rect, Color color);
    // Corners are circle quarters with anti-aliased edges; a radius of half the height
    // makes a pill.
    void FillRoundedRect(Rect rect, int radius, Color color);
    void DrawText(const TextStyle& style, Rect rect, std::span<const std::string> lines,
                  TextAlign align = {});
    // Splits on '\n'; the text must already be shaped.
    void DrawText(const TextStyle& style, Rect rect, std::string_view text, TextAlign align = {});
    Size MeasureText(const TextStyle& style, std::span<const std::string> lines);
    Size MeasureText(const TextStyle& style, std::string_view text);
    void DrawImage(const Image& image, Rect dst, Color tint = {255, 255, 255, 255});
    // Limits later drawing to rect until cleared with nullopt; every frame starts unclipped.
    void SetClip(std::optional<Rect> rect);
    // The frame is drawn: the clear is done if nothing else was, and text not drawn for a
    // while is let go. The display shows it next.
    void EndFrame();

private:
    void ClearNow();

    SDL_Renderer* target_;
    SDL_Surface* frame_;
    const ImageStore& images_;
    FontCache fonts_;
    CornerCache corners_;
    // Fills, corners and text written straight into the frame; null draws through SDL.
    std::unique_ptr<Raster> raster_;
    std::unique_ptr<TextRenderer> text_;
    std::optional<Color> pendingClear_;  // the frame's clear, until something is drawn
    bool clipped_ = false;
    SDL_Rect clip_{};
};

}  // namespace engine::sdl
