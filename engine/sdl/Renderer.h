#pragma once
// The drawing front end as one piece: the display a frame goes to, the image store of
// its pictures and the drawing surface the frame is drawn on, opened in the order they
// need each other and closed in reverse.
#include <memory>

#include "engine/sdl/Display.h"
#include "engine/sdl/DrawingSurface.h"
#include "engine/sdl/ImageStore.h"
#include "engine/sdl/RendererConfig.h"
#include "platform/Expected.h"

namespace engine::sdl {

class Renderer {
    struct Key {};

public:
    static platform::Expected<std::unique_ptr<Renderer>> Open(const RendererConfig& config);
    Renderer(Key, std::unique_ptr<Display> display);  // through Open only
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    Display& GetDisplay() { return *display_; }
    ImageStore& GetImages() { return images_; }
    DrawingSurface& GetSurface() { return *surface_; }

    // The frame is drawn: the surface finishes it and the display shows it.
    void EndFrame();

private:
    // Declared in the order they are made; each needs the ones before it.
    std::unique_ptr<Display> display_;
    ImageStore images_;
    std::unique_ptr<DrawingSurface> surface_;
};

}  // namespace engine::sdl
