/*
 * Stacks the child pages of a group and sizes the group to fit them. CollectPages must run before
 * SetYPosition, because the height comes from the number of pages collected.
 */
#include "game/map/MapGroupUIScript.h"

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/map/MapGroupPage.h"

namespace ui = engine::ui;

float MapGroupUIScript::GetHeight() const { return MapGroupPage::Height * static_cast<float>(MapGroupPages.size()); }

void MapGroupUIScript::SetYPosition(float y) {
    if (auto* rect = Owner().GetComponent<ui::RectTransform>())
        rect->SetAnchors({0, 0}, {1, 0}).SetPivot({0.5f, 0}).SetAnchoredPosition({0, y}).SetSizeDelta({0, GetHeight()});
}

void MapGroupUIScript::CollectPages() {
    MapGroupPages.clear();
    for (std::size_t i = 0; i < Owner().ChildCount(); ++i) {
        auto* page = Owner().Child(i)->GetComponent<MapGroupPage>();
        if (!page) continue;
        page->SetMapGroup(*this);
        // The count of pages collected so far gives the offset, so the page is added to the list
        // only afterwards: the third page lands at 2 × 1000 = 2000.
        if (auto* rect = page->Owner().GetComponent<ui::RectTransform>())
            rect->SetAnchors({0, 0}, {1, 0})
                .SetPivot({0.5f, 0})
                .SetAnchoredPosition({0, MapGroupPage::Height * static_cast<float>(MapGroupPages.size())})
                .SetSizeDelta({0, MapGroupPage::Height});
        MapGroupPages.emplace_back(page);
    }
}
