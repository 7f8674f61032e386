/*
 * Passes button taps to the derived widget's OnClick and switches its attention effect and button
 * state. A missing button or effect is skipped, so widgets may leave either handle empty.
 */
#include "game/map/MapCastleAndNodeCommon.h"

#include "engine/ui/ClipPlayer.h"
#include "game/map/MapGroupPage.h"

void MapCastleAndNodeCommon::Awake() {
    if (auto* button = Button.Get()) button->OnClick.Add([this] { OnClick(); }, *this);
}

void MapCastleAndNodeCommon::ShowAttention(bool on) {
    auto* effect = AttentionEffect.Get();
    if (!effect) return;
    effect->SetActive(on);
    if (!on) return;
    // Played after SetActive, so the clip starts on an active object.
    if (auto* clips = effect->GetComponent<engine::ui::ClipPlayer>()) clips->Play();
}

void MapCastleAndNodeCommon::SetInteractable(bool on) {
    if (auto* button = Button.Get()) button->SetInteractable(on);
}

void MapCastleAndNodeCommon::SetMapGroupPage(MapGroupPage& page) { page_ = engine::Handle<MapGroupPage>(&page); }

MapGroupPage* MapCastleAndNodeCommon::Page() const { return page_.Get(); }
