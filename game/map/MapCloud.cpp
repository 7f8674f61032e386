/*
 * Moves a cloud right by Speed units per second and hides its object once it is past the screen's
 * width plus the margin. Initialize places it again before another pass.
 */
#include "game/map/MapCloud.h"

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace ui = engine::ui;

void MapCloud::Awake() { ReadSize(); }

void MapCloud::ReadSize() {
    if (auto* rect = Owner().GetComponent<ui::RectTransform>()) {
        Width = rect->SizeDelta().x;
        Height = rect->SizeDelta().y;
    }
}

void MapCloud::Show() { Owner().SetActive(true); }
void MapCloud::Hide() { Owner().SetActive(false); }
bool MapCloud::Shown() const { return Owner().ActiveSelf(); }

// The size is read again because the start is shifted left by Width: x 0 and width 220 give -220.
// The third argument is ignored.
void MapCloud::Initialize(float x, float y, float) {
    ReadSize();
    if (auto* rect = Owner().GetComponent<ui::RectTransform>())
        rect->SetLocalScale({1, 1}).SetAnchoredPosition({x - Width, y});
}

void MapCloud::Update(float dt) {
    auto* rect = Owner().GetComponent<ui::RectTransform>();
    if (!rect) return;
    ui::Vec2 p = rect->AnchoredPosition();
    p.x += Speed * dt;
    rect->SetAnchoredPosition(p);
    if (p.x > ui::RectTransform::RootSize().x + OffScreenMargin) Hide();
}
