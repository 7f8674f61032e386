#pragma once
// Marks a root widget tree and orders it against the others: trees draw by ascending
// sort order (the background below the scene, dialogs and the loading veil above it),
// trees of equal order in scene and hierarchy order.
#include "engine/Component.h"

namespace engine::ui {

class Canvas : public Component {
public:
    explicit Canvas(int sortOrder = 0) : sortOrder_(sortOrder) {}
    int SortOrder() const { return sortOrder_; }
    void SetSortOrder(int order) { sortOrder_ = order; }

private:
    int sortOrder_;
};

}  // namespace engine::ui
