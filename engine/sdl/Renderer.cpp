/*
 * Builds the front end in dependency order and hands back either a complete Renderer or the first
 * error met.
 */
#include "engine/sdl/Renderer.h"

namespace engine::sdl {

platform::Expected<std::unique_ptr<Renderer>> Renderer::Open(const RendererConfig& config) {
    auto display = Display::Open(config);
    if (!display) {
        return display.error();
    }
    auto renderer = std::make_unique<Renderer>(Key{}, std::move(*display));
    auto surface = DrawingSurface::Open(renderer->display_->Target(), renderer->display_->FrameSurface(),
                                        renderer->images_, config.drawInMemory);
    if (!surface) {
        return surface.error();
    }
    // surface_ stays null until here, so GetSurface may be used only on a Renderer that Open
    // returned.
    renderer->surface_ = std::move(*surface);
    return renderer;
}

Renderer::Renderer(Key, std::unique_ptr<Display> display)
    : display_(std::move(display)), images_(display_->Target()) {}

Renderer::~Renderer() = default;

void Renderer::EndFrame() {
    surface_->EndFrame();
    display_->Show();
}

}  // namespace engine::sdl
