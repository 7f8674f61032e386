// The picture loader of downloaded images (PNG, JPEG) on the headless renderer: any
// bytes give an image or a reason, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "engine/sdl/Renderer.h"

namespace {

engine::sdl::Renderer& Shared() {
    static const std::unique_ptr<engine::sdl::Renderer> renderer = [] {
        auto open = engine::sdl::Renderer::Open({engine::sdl::DisplayMode::Headless, 64, 64});
        if (!open.renderer) std::abort();
        return std::move(open.renderer);
    }();
    return *renderer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& renderer = Shared();
    auto load = renderer.LoadImage(std::span<const std::byte>(reinterpret_cast<const std::byte*>(data), size));
    if (load.image) {
        if (load.image.width <= 0 || load.image.height <= 0) std::abort();
        renderer.ReleaseImage(load.image);
    } else if (load.error.empty()) {
        std::abort();
    }
    return 0;
}
