#pragma once
// A group of map pages laid one above the other, the first at the bottom.
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"

class MapGroupPage;

class MapGroupUIScript : public engine::Component {
public:
    std::vector<engine::Handle<MapGroupPage>> MapGroupPages;

    float GetHeight() const;
    void SetYPosition(float y);
    // Collects the pages among the children and stacks them from the bottom.
    void CollectPages();
};
