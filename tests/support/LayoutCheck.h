#pragma once
// Where the texts on screen are, read from the automation driver's tree as a tester
// driving the real game reads them, and the checks the layout tests make on them: inside
// the screen and their panel, clear of the footer, apart from each other, their lines
// fitting their rectangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/automation/Driver.h"
#include "engine/sdl/FrontEnd.h"
#include "engine/sdl/RendererPainter.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "platform/Json.h"

namespace testsupport {

// A screen rectangle (y down), with a pixel of slack for rounding.
struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    bool Inside(const Box& o) const { return x >= o.x - 1 && y >= o.y - 1 && x + w <= o.x + o.w + 1 && y + h <= o.y + o.h + 1; }
    bool Overlaps(const Box& o) const { return x < o.x + o.w - 1 && o.x < x + w - 1 && y < o.y + o.h - 1 && o.y < y + h - 1; }
    static Box Of(const engine::GameObject& o) {
        const auto r = o.GetComponent<engine::ui::RectTransform>()->ScreenRect();
        return {r.x, r.y, r.w, r.h};
    }
};

// The driver's "tree" and what the checks need of it.
class LayoutProbe {
public:
    explicit LayoutProbe(engine::sdl::FrontEnd& fe) : fe_(fe) {
        engine::automation::DriverHooks hooks;
        hooks.reply = [this](const std::string& line) { answers_.push_back(line); };
        driver_ = std::make_unique<engine::automation::Driver>(fe.GetEngine(), fe.Ui(), std::move(hooks));
    }

    platform::Json Tree() {
        answers_.clear();
        driver_->Submit("tree");
        for (int i = 0; i < 100 && answers_.empty(); ++i) fe_.Step(1.0 / 60);
        auto reply = answers_.empty() ? std::nullopt : platform::ParseJson(answers_.front());
        return reply ? *reply : platform::Json::object();
    }
    static Box BoxOf(const platform::Json& o) {
        const auto& r = o["rect"];
        return {r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()};
    }

    struct Seen {
        std::string path;
        Box box;     // the text's own rectangle
        Box within;  // what it is seen through: itself, or the viewport it scrolls in
        const engine::GameObject* object = nullptr;
    };
    // Every active text with words under the path prefix, as the tree reports it. A text
    // that scrolls in a viewport is seen through the viewport; one scrolled out of sight,
    // even in part, is left out (the viewport cuts it, as it should).
    std::vector<Seen> Texts(const std::string& prefix) {
        const platform::Json tree = Tree();
        std::vector<Seen> texts;
        for (const auto& o : tree["objects"]) {
            if (!o.value("active", false) || !o.contains("rect")) continue;
            const std::string path = o.value("path", "");
            if (!path.starts_with(prefix) || o.value("kind", "") != "text" || !o["text"].is_string() ||
                o["text"].get<std::string>().empty())
                continue;
            auto found = fe_.GetEngine().Scenes().Find(path);
            if (!found) continue;
            Seen seen{path, BoxOf(o), BoxOf(o), found.Get()};
            bool hidden = false;
            for (const auto* p = found->Parent(); p; p = p->Parent()) {
                if (!p->GetComponent<engine::ui::ScrollView>()) continue;
                const Box viewport = Box::Of(*p);
                if (p == found->Parent()) seen.within = viewport;  // the text is the content itself
                else hidden = !seen.box.Inside(viewport);
                break;
            }
            if (!hidden) texts.push_back(seen);
        }
        return texts;
    }

    // The nearest ancestor that draws a panel (an image under the text's object).
    static const engine::GameObject* PanelOf(const engine::GameObject& text) {
        for (const auto* p = text.Parent(); p; p = p->Parent())
            if (p->GetComponent<engine::ui::Image>() && p->GetComponent<engine::ui::RectTransform>()) return p;
        return nullptr;
    }

    // The lines a text draws fit its rectangle: its height at its width, and for a text
    // that keeps its lines as written, its widest line at its width. Measured in its own
    // layout units.
    ::testing::AssertionResult LinesFit(const Seen& seen) {
        const auto* text = seen.object->GetComponent<engine::ui::Text>();
        const auto* rect = seen.object->GetComponent<engine::ui::RectTransform>();
        if (!text || !rect) return ::testing::AssertionSuccess();
        engine::ui::RectF layout;
        engine::ui::LayoutTransform t;
        rect->Locate(layout, t);
        engine::sdl::RendererPainter painter(fe_.GetRenderer());
        // One line needs the height of its letters; the font's line box (tall in Arabic
        // faces, for the marks above and below) matters between lines.
        const std::size_t lines = text->LineCountAt(painter, layout.w);
        const float drawn = lines <= 1 ? static_cast<float>(text->DrawnSize()) : text->MeasureHeight(painter, layout.w);
        if (drawn > layout.h + 1)
            return ::testing::AssertionFailure() << "its " << lines << " lines run out of their place (" << drawn << " > "
                                                 << layout.h << ")";
        // Lines as written that were not broken further (a text that does not wrap, or
        // one whose lines all fit) are as wide as its widest paragraph.
        const auto paragraphs = static_cast<std::size_t>(std::count(text->Logical().begin(), text->Logical().end(), '\n')) + 1;
        const float widest = text->WidestParagraph(painter, text->DrawnSize());
        if (lines <= paragraphs && widest > layout.w + 1)
            return ::testing::AssertionFailure() << "its line is wider than its place (" << widest << " > " << layout.w << ")";
        return ::testing::AssertionSuccess();
    }

    // Every active text under prefix lies on the screen, clear of the frame's header and
    // footer while they show, inside the panel it is drawn on, apart from every other
    // text, and its lines fit its rectangle.
    void ExpectTextsFit(const std::string& prefix, const std::string& what) {
        const auto size = fe_.Ui().ScreenSize();
        const Box screen{0, 0, size.x, size.y};
        std::vector<std::pair<std::string, Box>> frame;
        for (const char* bar : {"PermanentObjects/Header", "PermanentObjects/Footer"})
            if (auto o = fe_.GetEngine().Scenes().Find(bar); o && o->ActiveInHierarchy()) frame.emplace_back(bar, Box::Of(*o));
        const auto texts = Texts(prefix);
        EXPECT_FALSE(texts.empty()) << what << ": no text under " << prefix;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const Seen& t = texts[i];
            EXPECT_TRUE(t.within.Inside(screen)) << what << ": " << t.path << " leaves the screen";
            for (const auto& [bar, box] : frame)
                EXPECT_FALSE(t.within.Overlaps(box)) << what << ": " << t.path << " lies under " << bar;
            if (const auto* panel = PanelOf(*t.object)) {
                const Box p = Box::Of(*panel);
                EXPECT_TRUE(t.box.Inside(p)) << what << ": " << t.path << " lies outside " << panel->Path();
            }
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(t.within.Overlaps(texts[j].within)) << what << ": " << t.path << " overlaps " << texts[j].path;
            EXPECT_TRUE(LinesFit(t)) << what << ": " << t.path;
        }
    }

private:
    engine::sdl::FrontEnd& fe_;
    std::unique_ptr<engine::automation::Driver> driver_;
    std::deque<std::string> answers_;
};

// The sizes the layout tests draw at: a phone held upright and a wide window.
struct ScreenSize {
    int w, h;
};
inline auto LayoutSizes() { return ::testing::Values(ScreenSize{540, 960}, ScreenSize{1280, 720}); }
inline std::string SizeName(const ::testing::TestParamInfo<ScreenSize>& info) {
    return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
}

// A fixture of the game (one that opens its screen at ScreenWidth × ScreenHeight) at each
// of the layout sizes, with a probe of its screen.
template <class Fixture>
class AtLayoutSize : public Fixture, public ::testing::WithParamInterface<ScreenSize> {
protected:
    std::unique_ptr<LayoutProbe> probe;

    int ScreenWidth() const override { return this->GetParam().w; }
    int ScreenHeight() const override { return this->GetParam().h; }
    void SetUp() override {
        Fixture::SetUp();
        if (this->HasFatalFailure()) return;
        probe = std::make_unique<LayoutProbe>(*this->fe);
    }
    void TearDown() override {
        probe.reset();
        Fixture::TearDown();
    }
};

}  // namespace testsupport
