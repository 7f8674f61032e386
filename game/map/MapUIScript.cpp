/*
 * Awake gathers the page groups under the content object, stacks them by running height and sizes
 * the content to their sum. Start then walks the same list to number the pages, and only after
 * that starts the glide, because the scroll target is worked out from a page's Order. The glide
 * asks for the widget once, fixes its target and moves the scroll view a little each frame.
 */
#include "game/map/MapUIScript.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "game/map/MapCastle.h"
#include "game/map/MapCastleAndNodeCommon.h"
#include "game/map/MapGroupPage.h"
#include "game/map/MapGroupUIScript.h"
#include "game/map/MapProgress.h"

namespace {

// Depth first in child order, so the result keeps the order of the hierarchy. A branch ends at its
// first T: one nested inside another is not collected, and the starting object itself is not
// tested.
template <class T>
void CollectBelow(engine::GameObject& object, std::vector<engine::Handle<T>>& out) {
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        engine::GameObject* child = object.Child(i);
        if (auto* found = child->GetComponent<T>()) out.emplace_back(found);
        else CollectBelow(*child, out);
    }
}

}  // namespace

void MapUIScript::Awake() {
    MapNodesLU.clear();
    if (MapProgress* progress = MapProgress::Current()) progress->MapView = engine::Handle<MapUIScript>(this);
    MapGroups.clear();
    if (auto* content = ContentObject.Get()) CollectBelow(content->Owner(), MapGroups);
    // Each group starts where the one before it ended: heights of 2000 and 1000 put the groups at
    // 0 and 2000 and make the content 3000 high.
    float height = 0;
    for (auto& handle : MapGroups) {
        auto* group = handle.Get();
        group->CollectPages();
        group->SetYPosition(height);
        height += group->GetHeight();
    }
    if (auto* content = ContentObject.Get()) content->SetSizeDelta({0, height});
}

void MapUIScript::Start() {
    MapProgress* progress = MapProgress::Current();
    if (!progress) return;
    int k = 0;
    for (auto& handle : MapGroups)
        for (auto& page : handle->MapGroupPages) {
            // This leaves only the inner loop, but k stays at the limit, so each later group stops
            // at its first page too. Numbers run from 1 to CastlesCount.
            if (k >= MapProgress::CastlesCount) break;
            page->SetOrder(++k, *progress);
            page->SetNodesOrders(*progress);
        }
    // The map opens at its bottom, where the path starts, and glides up from there.
    if (auto* scroll = ScrollRect.Get()) scroll->SetNormalizedPosition(0);
    StartTask(ScrollToAttentionPosition());
}

void MapUIScript::OnDestroy() {
    // Clears the link only if it still points here, so a newer map view that has registered itself
    // keeps its place.
    if (MapProgress* progress = MapProgress::Current(); progress && progress->MapView.Get() == this)
        progress->MapView.Reset();
}

float MapUIScript::ContentHeight() const {
    auto* content = ContentObject.Get();
    return content ? content->SizeDelta().y : 0;
}

MapCastleAndNodeCommon* MapUIScript::FocusWidget() const {
    if (auto* widget = CurrentAttentionNode.Get()) return widget;
    // The whole path beaten: nothing asks for attention, and the view goes to the last castle.
    if (MapGroups.empty() || MapGroups.back()->MapGroupPages.empty()) return nullptr;
    MapCastle* last = MapGroups.back()->MapGroupPages.back()->Castle.Get();
    return last && last->Look() == MapCastleLook::Beaten ? last : nullptr;
}

float MapUIScript::AttentionTarget() const {
    auto* widget = FocusWidget();
    if (!widget || !widget->Page()) return 0;
    // Pages count from 1, so order 3 has two pages below it. If a page were 1000 high and
    // AttentionY 100, a node there would give 100 + 2000 - 150 = 1950, and a castle 100 + 500 +
    // 2000 - 250 = 2350.
    const float base = MapGroupPage::Height * static_cast<float>(widget->Page()->Order - 1);
    if (dynamic_cast<const MapCastle*>(widget))
        return widget->AttentionY() + MapGroupPage::Height / 2 + base - CastleMargin;
    return widget->AttentionY() + base - NodeMargin;
}

void MapUIScript::ScrollTo(float fromBottom) {
    auto* scroll = ScrollRect.Get();
    // Content no taller than the view has no offset to scroll, and the division below needs a
    // positive one.
    if (!scroll || scroll->MaxOffset() <= 0) return;
    // The view's bottom edge at fromBottom: normalized 0 is the bottom of the map.
    scroll->SetNormalizedPosition(std::clamp(fromBottom / scroll->MaxOffset(), 0.0f, 1.0f));
}

engine::Task<> MapUIScript::ScrollToAttentionPosition() {
    if (!FocusWidget()) co_return;
    const float target = AttentionTarget();
    co_await engine::Wait(0);
    if (target <= 0) co_return;
    float current = 0;
    // Each frame covers a share of what is left, about 1.6 / 60 = 2.7% at 60 frames a second, so
    // the glide slows as it nears the target. The cap of 1 stops a long frame from overshooting.
    // Such steps only creep closer, hence the 1.5 cutoff and the exact ScrollTo after the loop.
    while (target - current >= 1.5f) {
        float dt = 1.0f / 60;
        if (engine::Engine* engine = engine::Engine::Current()) dt = engine->Time().deltaTime;
        current += (target - current) * std::min(1.0f, GlideRate * dt);
        ScrollTo(current);
        co_await engine::Wait(0);
    }
    ScrollTo(target);
}

void MapUIScript::HideAttention() {
    if (auto* widget = CurrentAttentionNode.Get()) widget->ShowAttention(false);
}
