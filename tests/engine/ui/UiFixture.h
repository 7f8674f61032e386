#pragma once
// An engine on the manual clock with a UI system over a 540 x 960 screen, and helpers
// to lay out widgets and press the pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Painter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace uitest {

using namespace engine::ui;

class UiFixture : public testing::Test {
protected:
    UiFixture() : engine(Options()), ui(engine, {540, 960}) {}
    static engine::EngineOptions Options() {
        engine::EngineOptions o;
        o.manualClock = true;
        o.pollHttp = false;
        o.seed = 7;
        return o;
    }

    // An object with a rect at screen position (x, y) from the top-left, w x h big.
    engine::GameObject& At(const std::string& name, float x, float y, float w, float h,
                           engine::GameObject* parent = nullptr) {
        auto& o = engine.CreateObject(name, parent);
        auto& rt = o.AddComponent<RectTransform>();
        const float parentH = parent ? parent->GetComponent<RectTransform>()->SizeDelta().y : 960;
        rt.SetAnchors({0, 1}, {0, 1}).SetPivot({0, 1}).SetSizeDelta({w, h}).SetAnchoredPosition({x, -y});
        (void)parentH;
        return o;
    }
    void Frame(double dt = 1.0 / 60) { engine.Step(dt); }
    void Tap(Vec2 at) {
        ui.PointerDown(at);
        ui.PointerUp(at);
        Frame();
    }

    engine::Engine engine;
    UiSystem ui;
};

// Records what widgets draw; text is measured at 10 pixels a code point.
class RecordingPainter : public Painter {
public:
    struct Call {
        std::string what;
        RectF rect;
        Color color;
    };
    std::vector<Call> calls;
    int clipDepth = 0;

    void FillRect(const RectF& r, Color c, float) override { calls.push_back({"fill", r, c}); }
    void DrawPicture(const Picture&, const RectF& r, Color c) override { calls.push_back({"picture", r, c}); }
    Vec2 PictureSize(const Picture&) override { return {200, 100}; }
    void DrawText(std::span<const std::string> lines, const RectF& r, const TextLook& look) override {
        std::string joined;
        for (auto& l : lines) joined += (joined.empty() ? "" : "|") + l;
        calls.push_back({"text:" + joined, r, look.color});
    }
    float MeasureLine(std::string_view line, int, bool) override {
        float n = 0;
        for (unsigned char c : line)
            if ((c & 0xC0) != 0x80) n += 10;
        return n;
    }
    void PushClip(const RectF&) override { ++clipDepth; }
    void PopClip() override { --clipDepth; }
};

}  // namespace uitest
