#pragma once
// Keeps a text that changes at run time (a question, an answer) inside its rectangle:
// after each new text it takes the largest font size, from the size it was built with
// down to a floor, at which its lines fit. The fit is worked out from the counts of
// lines and letters, so it holds on the very frame the text is written, before any
// drawing; wrapping at spaces stays on as the fallback for a line that still runs wide.
#include "engine/Component.h"
#include "engine/ui/Text.h"

class FittedText : public engine::Component {
public:
    int MinSize = 18;

    void Fit();
    // Fits text when it carries a FittedText; a plain text stays as it is.
    static void FitIfAny(engine::ui::Text& text);

    // A line's height and an average letter's width, as parts of the font size, for the
    // game's Arabic face (measured, with a little room).
    static constexpr float LineHeightEm = 1.65f;
    static constexpr float LetterWidthEm = 0.42f;

private:
    int maxSize_ = 0;  // the size the text had when first fitted
};
