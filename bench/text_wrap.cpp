// Wrapping a text widget's paragraph into lines, as the text grows: ordinary Arabic
// words (short lines) and words of vowel marks that the shaper drops (one line that
// never fills, the case that cost the length times the words). Benchmark's fitted
// complexity shows how the cost grows with the number of words.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/ui/Painter.h"
#include "engine/ui/Text.h"

namespace {

namespace ui = engine::ui;

class MeasuringPainter final : public ui::Painter {
public:
    void FillRect(const ui::RectF&, ui::Color, float) override {}
    void DrawPicture(const ui::Picture&, const ui::RectF&, ui::Color) override {}
    ui::Vec2 PictureSize(const ui::Picture&) override { return {}; }
    void DrawText(std::span<const std::string>, const ui::RectF&, const ui::TextLook&) override {}
    float MeasureLine(std::string_view line, int, bool) override { return 7.0f * static_cast<float>(line.size()); }
    void PushClip(const ui::RectF&) override {}
    void PopClip() override {}
};

void Wrap(benchmark::State& state, const std::string& word, bool keepMarks) {
    std::string text;
    for (int i = 0; i < state.range(0); ++i) text += (i ? " " : "") + word;
    MeasuringPainter painter;
    platform::text::ShapeOptions options;
    options.keepVowelMarks = keepMarks;
    for (auto _ : state) {
        ui::Text widget(text);
        widget.SetWrap(true).SetShapeOptions(options);
        widget.Paint(painter, ui::RectF{0, 0, 300, 400}, 1.0f);
        benchmark::DoNotOptimize(widget.DisplayLines().size());
    }
    state.SetComplexityN(state.range(0));
}

void BM_WrapWords(benchmark::State& state) { Wrap(state, "كلمة", true); }
void BM_WrapMarksOnly(benchmark::State& state) { Wrap(state, "\u064E\u064E", false); }

BENCHMARK(BM_WrapWords)->RangeMultiplier(4)->Range(16, 4096)->Complexity();
BENCHMARK(BM_WrapMarksOnly)->RangeMultiplier(4)->Range(16, 4096)->Complexity();

}  // namespace
