#pragma once
// Keeps one-line texts that change at run time (a player's name on a card) within their
// width: each is set at the largest size, from the one it was built with down to
// MinSize, at which its widest line fits, as measured by the drawing layer. It sits on
// the texts' parent and does its work as the parent is drawn, before the texts are.
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

class FitWidth : public engine::ui::Graphic {
public:
    FitWidth() : Graphic({0, 0, 0, 0}, false) {}

    // The smallest size a long name is set at; still too wide there, it is cut by its place.
    static constexpr int MinSize = 18;

    // Keeps text within its width (a FitWidth on its parent does it).
    static void Keep(engine::ui::Text& text);

    void Paint(engine::ui::Painter& painter, const engine::ui::RectF& rect, float alpha) override;

private:
    struct Kept {
        engine::Handle<engine::ui::Text> text;
        int size = 0;              // the size it was built with
        std::string laidOut;       // the text the last fit was made for
        float width = -1;          // and the width
    };
    std::vector<Kept> kept_;
};
