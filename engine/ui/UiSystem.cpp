/*
 * Draws the widget trees and turns queued pointer events into widget calls. Painting and hit
 * testing both run on Visit, so the order and clips that decide what is drawn on top also decide
 * what is touched. The pointer calls only fill queue_; Dispatch, run by the frame hook, feeds the
 * events to Handle, which takes one gesture from Press through its moves to Release. The gesture
 * lives in down_, dragging_ and the handles press_, refused_ and drag_. Starting a drag drops the
 * press, so a gesture never ends as both a drag and a click.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerTarget.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"

namespace engine::ui {
namespace {

// A press that moves further than this becomes a drag of the scroll view under it.
constexpr float kDragThreshold = 10;

// Goes depth first, parent before children. Layout rectangles stay unscaled while the scale
// travels in the transform; resolving children against the screen rectangle instead would apply a
// parent's scale twice.
struct Walk {
    const UiSystem::Visitor& visit;
    float rootHeight;
    float* scale = nullptr;  // when set: the scale each visited object is drawn at
    void Node(GameObject& o, const RectF& parent, const LayoutTransform& t, const RectF& clip) const {
        if (!o.ActiveInHierarchy() || o.IsDestroying()) return;
        RectF layout = parent;
        LayoutTransform childT = t;
        RectF screen;
        if (auto* rt = o.GetComponent<RectTransform>()) {
            layout = rt->Resolve(parent);
            childT = t.ScaledAround(layout.Min() + Scale(rt->Pivot(), {layout.w, layout.h}), rt->LocalScale());
        }
        screen = RectTransform::ToScreen(layout, childT);
        // Written before visit runs, so the callback can read the scale of the object it is given;
        // Paint relies on this order.
        if (scale) *scale = childT.scale.x;
        visit(o, screen, clip);
        RectF childClip = clip;
        // Only the children are cut to this rectangle; the object itself was visited with the clip
        // it inherited.
        if (auto* sv = o.GetComponent<ScrollView>(); sv && sv->Enabled()) childClip = clip.Intersect(screen);
        else if (auto* mask = o.GetComponent<RectMask>(); mask && mask->Enabled()) childClip = clip.Intersect(screen);
        for (std::size_t i = 0; i < o.ChildCount(); ++i) Node(*o.Child(i), layout, childT, childClip);
    }
};

}  // namespace

UiSystem::UiSystem(Engine& engine, Vec2 screenSize) : engine_(engine), screen_(screenSize) {
    RectTransform::SetRootSize(screenSize);
    hook_ = engine_.AddFrameHook([this] { Dispatch(); });
}

UiSystem::~UiSystem() = default;

std::vector<GameObject*> UiSystem::Roots() const {
    struct Entry {
        int order;
        GameObject* root;
    };
    std::vector<Entry> entries;
    auto add = [&](Scene* scene) {
        if (!scene) return;
        for (std::size_t i = 0; i < scene->RootCount(); ++i) {
            GameObject* r = scene->Root(i);
            const auto* canvas = r->GetComponent<Canvas>();
            entries.push_back({canvas ? canvas->SortOrder() : 0, r});
        }
    };
    auto& scenes = engine_.Scenes();
    for (const auto& name : scenes.LoadedSceneNames()) add(scenes.FindScene(name));
    add(&scenes.PersistentScene());
    // Stable, so trees of equal order keep the order they were added in: scene roots with orders
    // 0, 5, 0 come out first, third, second, and a persistent root of order 0 lands after both
    // zeros but before the 5.
    std::stable_sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.order < b.order; });
    std::vector<GameObject*> roots;
    roots.reserve(entries.size());
    for (auto& e : entries) roots.push_back(e.root);
    return roots;
}

void UiSystem::Visit(const Visitor& visit) const { Visit(visit, nullptr); }

void UiSystem::Visit(const Visitor& visit, float* scale) const {
    const RectF screen{0, 0, screen_.x, screen_.y};
    Walk walk{visit, screen_.y, scale};
    for (GameObject* root : Roots()) walk.Node(*root, screen, {}, screen);
}

void UiSystem::Paint(Painter& painter) const {
    const auto* preferences = engine_.GetServices().Find<TextPreferences>();
    painter.text = preferences ? *preferences : TextPreferences{};
    // Fades multiply down the tree; keep the alpha per depth instead of walking up from
    // every widget.
    RectF currentClip{0, 0, screen_.x, screen_.y};
    bool clipped = false;
    float scale = 1;
    Visit([&](GameObject& o, const RectF& rect, const RectF& clip) {
        // Clips are swapped, not nested: at most one is pushed at a time, since the one handed in
        // is already intersected with those above it. The full screen needs no push, and
        // neighbours with equal clips share one.
        if (!(clip == currentClip)) {
            if (clipped) painter.PopClip();
            clipped = !(clip == RectF{0, 0, screen_.x, screen_.y});
            if (clipped) painter.PushClip(clip);
            currentClip = clip;
        }
        auto graphics = o.GetComponents<Graphic>();
        if (graphics.empty()) return;
        const float alpha = CanvasGroup::AlphaOf(o);
        if (alpha <= 0) return;
        painter.layoutScale = scale;
        for (Graphic* g : graphics)
            if (g->Enabled()) g->Paint(painter, rect, alpha);
    }, &scale);
    if (clipped) painter.PopClip();
}

GameObject* UiSystem::HitTest(Vec2 at) const {
    // The last widget drawn under the point is the one on top.
    GameObject* hit = nullptr;
    Visit([&](GameObject& o, const RectF& rect, const RectF& clip) {
        if (!rect.Contains(at) || !clip.Contains(at)) return;
        // An enabled group on the object or above it that lets touches through rules the object
        // out, and hit keeps what was found beneath.
        for (const GameObject* p = &o; p; p = p->Parent())
            if (auto* g = p->GetComponent<CanvasGroup>(); g && g->Enabled() && !g->BlocksRaycasts()) return;
        for (Graphic* g : o.GetComponents<Graphic>())
            if (g->Enabled() && g->RaycastTarget()) {
                hit = &o;
                return;
            }
    });
    return hit;
}

void UiSystem::PointerDown(Vec2 at) { queue_.push_back({PointerEvent::Kind::Down, at}); }
void UiSystem::PointerMove(Vec2 at) { queue_.push_back({PointerEvent::Kind::Move, at}); }
void UiSystem::PointerUp(Vec2 at) { queue_.push_back({PointerEvent::Kind::Up, at}); }
void UiSystem::Wheel(Vec2 at, float notches) { queue_.push_back({PointerEvent::Kind::Wheel, at, notches}); }

void UiSystem::Dispatch() {
    if (queue_.empty()) return;
    // Handlers may queue more input while this runs. Moving the events out first keeps the loop
    // off a vector that can grow; the new ones wait for the next Dispatch.
    auto events = std::move(queue_);
    queue_.clear();
    for (auto& e : events) Handle(e);
}

namespace {

// Starts at the object itself and climbs, so a touch on a child finds the target that contains it.
// Inactive or disabled targets are passed over for one higher up, and a null start gives an empty
// handle.
template <class T>
engine::Handle<Component> NearestAbove(GameObject* o) {
    for (; o; o = o->Parent())
        for (auto* t : o->GetComponents<T>())
            if (auto* c = dynamic_cast<Component*>(t); c && c->IsActiveAndEnabled()) return engine::Handle<Component>(c);
    return {};
}

bool Within(const GameObject* o, const GameObject* ancestor) {
    for (; o; o = o->Parent())
        if (o == ancestor) return true;
    return false;
}

}  // namespace

void UiSystem::Handle(const PointerEvent& e) {
    switch (e.kind) {
        case PointerEvent::Kind::Down:
            if (!down_) Press(e.at);
            break;
        case PointerEvent::Kind::Move: {
            if (!down_) break;
            const Vec2 delta = e.at - lastAt_;
            lastAt_ = e.at;
            // With a press at (100, 100), a move to (100, 106) is 6 away and does nothing; one to
            // (100, 112) is 12 away and starts the drag. The first OnDrag gets the whole way from
            // the press, (0, 12), so no movement is lost; a later move to (100, 115) passes only
            // (0, 3).
            if (!dragging_ && drag_ && std::hypot(e.at.x - downAt_.x, e.at.y - downAt_.y) > kDragThreshold) {
                dragging_ = true;
                CancelPress();
                if (auto* d = dynamic_cast<DragTarget*>(drag_.Get())) {
                    d->OnBeginDrag();
                    d->OnDrag(e.at - downAt_);
                }
            } else if (dragging_) {
                if (auto* d = dynamic_cast<DragTarget*>(drag_.Get())) d->OnDrag(delta);
            }
            break;
        }
        case PointerEvent::Kind::Up:
            if (down_) Release(e.at);
            break;
        case PointerEvent::Kind::Wheel:
            if (auto target = NearestAbove<DragTarget>(HitTest(e.at)))
                if (auto* d = dynamic_cast<DragTarget*>(target.Get())) d->OnWheel(e.notches);
            break;
    }
}

void UiSystem::Press(Vec2 at) {
    down_ = true;
    dragging_ = false;
    downAt_ = lastAt_ = at;
    GameObject* hit = HitTest(at);
    press_ = NearestAbove<PointerTarget>(hit);
    drag_ = NearestAbove<DragTarget>(hit);
    // Touching anything but the focused field ends its edit, as on a phone.
    if (auto* focused = InputField::FocusedField(); focused && press_.Get() != focused) focused->Blur();
    refused_.Reset();
    if (auto* p = dynamic_cast<PointerTarget*>(press_.Get())) {
        // A widget that takes no press moves to refused_ and gets no down or up call. drag_ is
        // left alone, so a scroll can still start on it.
        if (p->AcceptsPress()) p->OnPointerDown();
        else refused_ = std::exchange(press_, {});
    }
}

void UiSystem::Release(Vec2 at) {
    down_ = false;
    if (dragging_) {
        dragging_ = false;
        if (auto* d = dynamic_cast<DragTarget*>(drag_.Get())) d->OnEndDrag();
        drag_.Reset();
        return;
    }
    drag_.Reset();
    // A tap on a widget that took no press: it may still say why it is switched off.
    if (auto refused = std::exchange(refused_, {}); refused && !press_) {
        GameObject* hit = HitTest(at);
        if (auto* p = dynamic_cast<PointerTarget*>(refused.Get()); p && hit && Within(hit, &refused->Owner()))
            p->OnRefusedClick();
        return;
    }
    auto press = std::exchange(press_, {});
    auto* p = dynamic_cast<PointerTarget*>(press.Get());
    if (!p) return;
    // Sent wherever the release happens, so a widget that saw the press is not left looking
    // pressed when the pointer slid off it.
    p->OnPointerUp();
    // A click needs the release over the same widget, and the widget still willing.
    GameObject* hit = HitTest(at);
    if (!hit || !Within(hit, &press->Owner())) return;
    // Asked again, because the widget may have been switched off since the press.
    if (p->AcceptsPress()) p->OnPointerClick();
    else p->OnRefusedClick();
}

void UiSystem::CancelPress() {
    if (auto* p = dynamic_cast<PointerTarget*>(press_.Get())) p->OnPointerCancel();
    press_.Reset();
    refused_.Reset();
}

}  // namespace engine::ui
