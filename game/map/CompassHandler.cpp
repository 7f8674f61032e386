/*
 * Swings a needle by changing its angle each frame and showing a picture drawn for the nearest
 * step. Update does the turning from CurrentSpeed and Direction; Rotate and the slow-down task
 * steer it by setting those fields. Speed 0 means at rest. Only one slow-down may run at a time,
 * since it writes CurrentSpeed every frame.
 */
#include "game/map/CompassHandler.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/Engine.h"
#include "engine/ui/RectTransform.h"
#include "game/map/MapArt.h"
#include "game/ui/Widgets.h"

namespace ui = engine::ui;

namespace {

// fmod keeps the sign, so one correction is enough: 190 becomes -170 and -190 becomes 170, while
// 180 and -180 stay as they are.
float Wrapped(float degrees) {
    float a = std::fmod(degrees, 360.0f);
    if (a > 180) a -= 360;
    if (a < -180) a += 360;
    return a;
}

}  // namespace

CompassHandler& CompassHandler::Create(engine::GameObject& parent, float size) {
    auto& dial = Widgets::Rect(parent, "Compass");
    dial.GetComponent<ui::RectTransform>()->Place({0.5f, 0.5f}, {size, size});
    dial.AddComponent<ui::Image>(ui::Color{255, 255, 255, 255}, false).SetPicture(DialPicture());
    auto& needle = Widgets::Rect(dial, "Needle");
    needle.GetComponent<ui::RectTransform>()->Stretch();
    auto& image = needle.AddComponent<ui::Image>(ui::Color{255, 255, 255, 255}, false);
    auto& compass = dial.AddComponent<CompassHandler>();
    compass.Needle = engine::Handle<ui::Image>(&image);
    // ShowAngle does nothing without an image, so the first picture has to be drawn once Needle is
    // set.
    compass.ShowAngle();
    return compass;
}

void CompassHandler::Awake() {
    CurrentSpeed = Speed;
    ShowAngle();
}

void CompassHandler::SetAngle(float degrees) {
    angle_ = Wrapped(degrees);
    ShowAngle();
}

void CompassHandler::Update(float dt) {
    // The needle turns back only after passing the limit, so it may overshoot by one frame's step:
    // at 10 degrees a second and 0.05 s a frame, 59.8 goes to 60.3 and then back.
    if (angle_ > SwingLimit) Direction = -1;
    if (angle_ < -SwingLimit) Direction = 1;
    if (CurrentSpeed > 0) SetAngle(angle_ + CurrentSpeed * Direction * dt);
}

void CompassHandler::Rotate() {
    // Stopped first, or the task would overwrite the speed on its next frame.
    slowDown_.Stop();
    CurrentSpeed = Speed;
}

void CompassHandler::SlowDown(float duration) {
    slowDown_.Stop();
    slowDown_ = StartTask(SlowDownTask(duration));
}

engine::Task<> CompassHandler::SlowDownTask(float duration) {
    // From wherever it is, the needle turns on to the end of its swing and back to north
    // in exactly duration seconds, slowing as it goes.
    // A needle just past the end of its swing turns back first, straight to north.
    const float b = angle_;
    // At 20 degrees and Direction 1 this is 100: 40 on to the limit and 60 back. With Direction -1
    // it is 140: 80 to the other limit and 60 back.
    float missing = 2 * SwingLimit - b * Direction;
    if (std::abs(b) > SwingLimit) {
        Direction = b > 0 ? -1.0f : 1.0f;
        missing = std::abs(b);
    }
    float turned = 0;
    float elapsed = 0;
    // The degrees left are divided by the seconds left anew each frame, so uneven frames are made
    // up for. The condition keeps the divisor above 0; a duration of 0 stops the needle where it
    // is.
    while (elapsed < duration) {
        // The speed of the coming frame; the needle's Update turns by it.
        CurrentSpeed = (missing - turned) / (duration - elapsed);
        co_await engine::Wait(0);
        const float dt = GetEngine().Time().deltaTime;
        turned += CurrentSpeed * dt;
        elapsed += dt;
    }
    CurrentSpeed = 0;
}

void CompassHandler::ShowAngle() {
    auto* image = Needle.Get();
    if (!image) return;
    // Rounds to the nearest multiple of 3: 10 degrees shows the picture for 9, and 11 the one for
    // 12. Each step is drawn once and kept. shown_ starts at 1000, which no angle yields, so the
    // first call draws.
    const int step = static_cast<int>(std::lround(angle_ / PictureStep)) * PictureStep;
    if (step == shown_) return;
    shown_ = step;
    auto it = pictures_.find(step);
    if (it == pictures_.end()) it = pictures_.emplace(step, NeedlePicture(step)).first;
    image->SetPicture(it->second);
}

ui::Picture CompassHandler::DialPicture() {
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"200\" viewBox=\"0 0 200 200\">"
        "<circle cx=\"100\" cy=\"100\" r=\"96\" fill=\"#6b4a1f\"/>"
        "<circle cx=\"100\" cy=\"100\" r=\"88\" fill=\"#f3e3bf\" stroke=\"#b8893a\" stroke-width=\"4\"/>"
        "<circle cx=\"100\" cy=\"100\" r=\"70\" fill=\"none\" stroke=\"#d7bf8c\" stroke-width=\"2\"/>";
    // Ticks every 30 degrees, longer at the four quarters.
    for (int d = 0; d < 360; d += 30) {
        // Angles run clockwise from the top, and SVG's y grows downwards, hence sine for x and
        // minus cosine for y: 90 degrees gives a tick from x 162 to 184 at y 100.
        const double r = d * 3.14159265358979 / 180;
        const double inner = d % 90 == 0 ? 62 : 72;
        char tick[200];
        std::snprintf(tick, sizeof tick,
                      "<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" stroke=\"#7a5a2a\" stroke-width=\"%d\" "
                      "stroke-linecap=\"round\"/>",
                      100 + inner * std::sin(r), 100 - inner * std::cos(r), 100 + 84 * std::sin(r),
                      100 - 84 * std::cos(r), d % 90 == 0 ? 5 : 3);
        svg += tick;
    }
    // North as a small star at the top.
    svg += "<path d=\"M100 20 L106 34 L100 31 L94 34 Z\" fill=\"#b3261e\"/></svg>";
    return MapArt::FromSvg(svg);
}

ui::Picture CompassHandler::NeedlePicture(int degrees) {
    // snprintf cuts off what does not fit, so markup added here must stay within the buffer or the
    // SVG ends broken.
    char svg[900];
    std::snprintf(svg, sizeof svg,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"200\" viewBox=\"0 0 200 200\">"
                  "<g transform=\"rotate(%d 100 100)\">"
                  "<path d=\"M100 30 L114 100 L86 100 Z\" fill=\"#c62828\" stroke=\"#7f1a14\" stroke-width=\"2\"/>"
                  "<path d=\"M100 170 L114 100 L86 100 Z\" fill=\"#eceff1\" stroke=\"#607d8b\" stroke-width=\"2\"/>"
                  "</g><circle cx=\"100\" cy=\"100\" r=\"10\" fill=\"#b8893a\" stroke=\"#6b4a1f\" stroke-width=\"3\"/>"
                  "</svg>",
                  degrees);
    return MapArt::FromSvg(svg);
}
