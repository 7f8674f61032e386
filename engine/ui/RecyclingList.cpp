/*
 * Keeps row widgets for the visible index range and moves them between the shown list and a free
 * list. Layout does the main work: it derives the range from the scroll offset, releases rows
 * outside it, then asks the provider for the missing ones. The provider calls back into
 * NewListItem, which prefers a free row to a new one. Scroll events, updates and count changes all
 * end in Layout.
 */
#include "engine/ui/RecyclingList.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

RecyclingList& RecyclingList::SetRowBuilder(RowBuilder builder) {
    builder_ = std::move(builder);
    return *this;
}

RecyclingList& RecyclingList::SetRowHeight(float height) {
    if (height > 0 && std::isfinite(height)) rowHeight_ = height;
    return *this;
}

void RecyclingList::Awake() {
    if (auto* view = View()) scrolled_ = view->OnValueChanged.Add([this](Vec2) { Layout(); });
}

void RecyclingList::InitListView(int count, ItemProvider provider) {
    provider_ = std::move(provider);
    ReleaseAll();
    count_ = std::max(0, count);
    SizeContent();
    if (auto* view = View()) view->SetOffset(0);
    // Needed even after SetOffset, which raises no event when the normalized position is
    // unchanged.
    Layout();
}

void RecyclingList::SetListItemCount(int count) {
    count_ = std::max(0, count);
    for (auto& s : shown_)
        if (s.index >= count_) Release(s);
    // Release empties the handle, and that marks the entry for removal.
    std::erase_if(shown_, [](const Shown& s) { return !s.row; });
    SizeContent();
    Layout();
}

// With nothing left in the shown list, Layout has to ask the provider for the whole range again.
void RecyclingList::RefreshAllShownItems() {
    ReleaseAll();
    Layout();
}

// A reused row still holds what was last drawn into it and does not go through the row builder
// again, so the provider must set whatever differs between rows.
GameObject& RecyclingList::NewListItem() {
    while (!free_.empty()) {
        Handle<GameObject> row = free_.back();
        free_.pop_back();
        if (auto* o = row.Get(); o && !o->IsDestroying()) {
            // Noted so that Layout can take the row back if the provider does not return it.
            handedOut_.push_back(row);
            return *o;
        }
        --made_;  // destroyed by someone else: no longer ours
    }
    const auto* view = View();
    GameObject* parent = view && view->Content() ? &view->Content()->Owner() : &Owner();
    GameObject& row = parent->CreateChild("Row" + std::to_string(made_));
    ++made_;
    auto& rect = row.AddComponent<RectTransform>();
    rect.SetAnchors({0, 1}, {1, 1}).SetPivot({0.5f, 1}).SetSizeDelta({0, rowHeight_});
    if (builder_) builder_(row);
    handedOut_.push_back(row.GetHandle());
    return row;
}

GameObject* RecyclingList::ShownItem(int index) const {
    for (const auto& s : shown_)
        if (s.index == index) return s.row.Get();
    return nullptr;
}

// Catches what raises no scroll event, such as a resized viewport or a destroyed row.
void RecyclingList::Update(float) { Layout(); }

void RecyclingList::SizeContent() const {
    auto* view = View();
    auto* content = view ? view->Content() : nullptr;
    if (!content) return;
    content->SetSizeDelta({content->SizeDelta().x, rowHeight_ * static_cast<float>(count_)});
}

// Rows hang from the content's top edge with y upwards, so index 3 at height 100 sits at -300.
void RecyclingList::Place(GameObject& row, int index) const {
    if (auto* rect = row.GetComponent<RectTransform>())
        rect->SetAnchors({0, 1}, {1, 1})
            .SetPivot({0.5f, 1})
            .SetSizeDelta({0, rowHeight_})
            .SetAnchoredPosition({0, -rowHeight_ * static_cast<float>(index)});
}

void RecyclingList::Release(Shown& shown) {
    if (auto* row = shown.row.Get()) {
        row->SetActive(false);
        free_.push_back(shown.row);
    }
    shown.row = {};
}

void RecyclingList::ReleaseAll() {
    for (auto& s : shown_) Release(s);
    shown_.clear();
}

void RecyclingList::Layout() {
    const auto* view = View();
    const auto* own = GetComponent<RectTransform>();
    if (!view || !own || !view->Content()) return;
    RectF rect;
    LayoutTransform toScreen;
    own->Locate(rect, toScreen);
    const float offset = std::max(0.0f, view->Offset());
    // With height 100, offset 150 and a viewport of 250, the range is 1 to 3; a row that only
    // touches the lower edge stays out.
    first_ = static_cast<int>(std::floor(offset / rowHeight_));
    last_ = std::min(count_ - 1, static_cast<int>(std::ceil((offset + rect.h) / rowHeight_)) - 1);
    if (count_ == 0) first_ = 0;

    // Rows gone out of sight (or destroyed under us) are handed back first, so the rows
    // coming into sight reuse them.
    for (auto& s : shown_)
        if (!s.row || s.index < first_ || s.index > last_) Release(s);
    std::erase_if(shown_, [](const Shown& s) { return !s.row; });
    if (!provider_) return;

    for (int index = first_; index <= last_; ++index) {
        if (ShownItem(index)) continue;
        handedOut_.clear();
        GameObject* row = provider_(*this, index);
        // Rows taken but not returned go straight back to the free list, hidden.
        for (auto& taken : handedOut_)
            if (taken.Get() != row) {
                if (auto* o = taken.Get()) o->SetActive(false);
                free_.push_back(taken);
            }
        handedOut_.clear();
        // A null row leaves no entry, so the provider is asked for this index again at the next
        // Layout.
        if (!row) continue;
        Place(*row, index);
        row->SetActive(true);
        shown_.push_back({index, row->GetHandle()});
    }
}

std::optional<platform::Json> RecyclingList::Field(std::string_view name) const {
    if (name == "count") return platform::Json(count_);
    if (name == "rowWidgets") return platform::Json(RowWidgetCount());
    if (name == "shown") return platform::Json(ShownItemCount());
    if (name == "first") return platform::Json(first_);
    if (name == "last") return platform::Json(last_);
    return std::nullopt;
}

}  // namespace engine::ui
