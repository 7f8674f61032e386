#pragma once
// How the drawing front end opens: a window or a headless frame, the frame's logical
// size, and how frames are drawn and shown.
#include <string>

namespace engine::sdl {

enum class DisplayMode { Window, Headless };

struct RendererConfig {
    DisplayMode mode = DisplayMode::Window;
    int width = 540;   // logical pixels: the layout's coordinate space
    int height = 960;
    std::string title = "Qilaa";
    bool vsync = true;
    int framesPerSecond = 60;  // a window without vsync waits after showing a frame to keep this pace
    // Show the window's frame through the GPU instead of SDL's software presenter.
    bool accelerated = false;
    // Fills, corners and text written straight into the frame; off, everything goes
    // through SDL's software renderer (several times slower, the same picture).
    bool drawInMemory = true;
};

}  // namespace engine::sdl
