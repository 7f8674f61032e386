// The text widget's line wrapping gives exactly the lines of the plain greedy wrapper
// (which shaped the line again for every word it tried) on the shaper's hard cases and
// on every question of the shipped bank, for several widths, measures and options.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "platform/text/ArabicShaper.h"
#include "UiFixture.h"

namespace uitest {
namespace {

using platform::text::ArabicShaper;
using platform::text::ShapeOptions;

std::vector<std::string_view> SplitAt(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find(sep, start)) != std::string_view::npos; start = end + 1)
        parts.push_back(text.substr(start, end - start));
    parts.push_back(text.substr(start));
    return parts;
}

// The wrapper as it was: every word tried by shaping and measuring the whole line.
std::vector<std::string> GreedyLines(const std::string& text, bool shape, const ShapeOptions& options,
                                     Painter& painter, float width, int size) {
    auto shaped = [&](const std::string& line) { return shape ? ArabicShaper::Shape(line, options) : line; };
    std::vector<std::string> lines;
    for (std::string_view paragraph : SplitAt(text, '\n')) {
        std::string current, shapedCurrent;
        for (std::string_view word : SplitAt(paragraph, ' ')) {
            std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
            std::string s = shaped(candidate);
            if (!current.empty() && painter.MeasureLine(s, size, false) > width) {
                lines.push_back(std::move(shapedCurrent));
                current = std::string(word);
                shapedCurrent = shaped(current);
            } else {
                current = std::move(candidate);
                shapedCurrent = std::move(s);
            }
        }
        lines.push_back(std::move(shapedCurrent));
    }
    return lines;
}

// Measures shaped bytes, as the fuzz target does; marks and dropped controls make lines
// of many words that measure almost nothing.
class BytePainter : public RecordingPainter {
public:
    float MeasureLine(std::string_view line, int, bool) override { return 7.0f * static_cast<float>(line.size()); }
};

std::vector<std::string> Samples() {
    std::vector<std::string> samples = {
        // The shaper's own cases, run together and on their own.
        "ب بب ببب سلام لا لأ \u0644\u064E\u0627 \u0644\u064A\u0644\u064B\u0627 \u0628\u0644\u0651\u064E\u0622",
        "\u0644\u0654\u064E\u0625 \u0644\u0640\u0627 بَاب محمّد لديك 25 ذهبة Ali علي (علي) سطر\nثاني",
        "\nب\n", "Level 3", "\u200Fب\u200Dب", "",
        // Runs of spaces, leading, trailing and between words.
        "  كلمة   كلمتان  ", " ", "     ", "a  b   c    d",
        // Words wider than any line, and a line of marks and controls only.
        "كلمةطويلةجداجداجداجداجداجداجداجداجدا قصيرة كلمةأطولبكثيرمنالسطركلهاحقاوصدقا ب",
        "\u064E \u064E \u064E \u064E \u064E \u064E \u064E \u064E \u200B \u200B \u200B \u200B ب \u200B \u200B",
    };
    const char* source = std::getenv("QILAA_SOURCE_DIR");
    const std::filesystem::path root = source ? source : std::filesystem::current_path();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root / "server/data/questions", ec)) {
        std::ifstream in(entry.path());
        const auto bank = nlohmann::json::parse(in, nullptr, false);
        if (!bank.is_array()) continue;
        std::string all;
        for (const auto& q : bank) {
            if (!q.contains("question") || !q["question"].is_string()) continue;
            samples.push_back(q["question"].get<std::string>());
            all += q["question"].get<std::string>() + (all.size() % 3 == 0 ? "\n" : " ");
        }
        samples.push_back(all);  // one long text of many paragraphs
    }
    EXPECT_GT(samples.size(), 200u) << "the question bank was not found under " << root;
    return samples;
}

TEST_F(UiFixture, WrappingGivesTheGreedyLinesForEveryWidthAndOption) {
    const std::vector<std::string> samples = Samples();
    RecordingPainter codePoints;
    BytePainter bytes;
    ShapeOptions noMarks;
    noMarks.keepVowelMarks = false;
    struct Setup {
        Painter* painter;
        ShapeOptions options;
        Shaping shaping;
    };
    const Setup setups[] = {{&codePoints, {}, Shaping::WhenArabic}, {&bytes, noMarks, Shaping::Always},
                            {&bytes, {}, Shaping::Never}};
    int compared = 0;
    for (const Setup& setup : setups)
        for (float width : {8.0f, 90.0f, 250.0f, 540.0f, 3000.0f})
            for (const std::string& text : samples) {
                Text t(text);
                t.SetWrap(true).SetShaping(setup.shaping).SetShapeOptions(setup.options);
                t.Paint(*setup.painter, RectF{0, 0, width, 400}, 1.0f);
                const bool shape = setup.shaping == Shaping::Always ||
                                   (setup.shaping == Shaping::WhenArabic && ArabicShaper::ContainsArabic(text));
                ASSERT_EQ(t.DisplayLines(), GreedyLines(text, shape, setup.options, *setup.painter, width, t.FontSize()))
                    << "width " << width << " text \"" << text.substr(0, 200) << "\"";
                ++compared;
            }
    EXPECT_GT(compared, 3000);
}

}  // namespace
}  // namespace uitest
