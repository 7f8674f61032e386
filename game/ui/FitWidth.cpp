/*
 * Records texts on a component of their parent and, when that is painted, shrinks each one until
 * it fits its laid-out width.
 */
#include "game/ui/FitWidth.h"

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace ui = engine::ui;

void FitWidth::Keep(ui::Text& text) {
    auto* parent = text.Owner().Parent();
    if (!parent) return;
    auto* fit = parent->GetComponent<FitWidth>();
    if (!fit) fit = &parent->AddComponent<FitWidth>();
    // The current font size becomes the upper limit, so call Keep after setting it.
    fit->kept_.push_back({engine::Handle<ui::Text>(&text), text.FontSize(), {}, -1});
}

void FitWidth::Paint(ui::Painter& painter, const ui::RectF&, float) {
    for (auto& k : kept_) {
        auto* text = k.text.Get();
        const auto* rect = text ? text->GetComponent<ui::RectTransform>() : nullptr;
        if (!rect) continue;
        ui::RectF layout;
        ui::LayoutTransform unused;
        rect->Locate(layout, unused);
        if (text->Logical() == k.laidOut && layout.w == k.width) continue;
        k.laidOut = text->Logical();
        k.width = layout.w;
        // Restarts from the full size, so a shorter name grows back. From 24, sizes 24, 22 and 20
        // are measured; 18 is set unmeasured.
        int size = k.size;
        while (size > MinSize && text->WidestParagraph(painter, size) > layout.w) size -= 2;
        text->SetFontSize(size);
    }
}
