// The picture loader of downloaded images (PNG, JPEG) on the headless renderer: any
// bytes give an image or a reason, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "engine/sdl/Renderer.h"

namespace {

engine::sdl::ImageStore& Shared() {
    static const std::unique_ptr<engine::sdl::Renderer> renderer = [] {
        auto open = engine::sdl::Renderer::Open({engine::sdl::DisplayMode::Headless, 64, 64});
        if (!open) std::abort();
        return std::move(*open);
    }();
    return renderer->GetImages();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& images = Shared();
    auto load = images.LoadImage(std::span<const std::byte>(reinterpret_cast<const std::byte*>(data), size));
    if (load) {
        if (!*load || load->width <= 0 || load->height <= 0) std::abort();
        images.ReleaseImage(*load);
    } else if (load.error().message.empty()) {
        std::abort();
    }
    return 0;
}
