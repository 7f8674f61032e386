/*
 * Plays a looping clip while the middle of the scroll view is inside this object's band, with a
 * volume that falls with distance. Start measures the band once; scroll events then compare
 * ListeningHeight with yPos and take, adjust or release the channel, and Update retries when none
 * was free.
 */
#include "game/map/MapAudio.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "game/map/MapSounds.h"
#include "game/ui/AudioSourceItem.h"
#include "game/ui/AudioSourcesManager.h"

namespace ui = engine::ui;

void MapAudio::Start() {
    if (auto* scroll = ScrollRect.Get())
        scroll->OnValueChanged.Add([this](ui::Vec2 position) { mapValueChanged(position); }, *this);
    // The band must be measured first: with maxDistance still 0 the next call would count as
    // outside.
    calcYPosition();
    mapValueChanged({0, ScrollRect ? ScrollRect->NormalizedPosition() : 0});
}

void MapAudio::Update(float) {
    if (inBand_ && !channel_) mapValueChanged({});
}

void MapAudio::OnDestroy() { Release(); }

void MapAudio::calcYPosition() {
    auto* scroll = ScrollRect.Get();
    auto* own = Owner().GetComponent<ui::RectTransform>();
    auto* content = scroll ? scroll->Content() : nullptr;
    if (!own || !content) return;
    // Measured on the screen (y downwards), so it holds however the pages are anchored.
    const ui::RectF band = own->ScreenRect();
    const ui::RectF map = content->ScreenRect();
    // Both rectangles are read at the same moment, so the scroll offset cancels out. A map bottom
    // at 1000 and a band from 400 to 600 give yPos 500 and maxDistance 100.
    yPos = (map.y + map.h) - (band.y + band.h / 2);
    maxDistance = band.h / 2;
}

float MapAudio::ListeningHeight() const {
    auto* scroll = ScrollRect.Get();
    auto* content = scroll ? scroll->Content() : nullptr;
    auto* view = scroll ? scroll->Owner().GetComponent<ui::RectTransform>() : nullptr;
    if (!content || !view) return 0;
    const ui::RectF map = content->ScreenRect();
    const ui::RectF shown = view->ScreenRect();
    return (map.y + map.h) - (shown.y + shown.h / 2);
}

void MapAudio::mapValueChanged(ui::Vec2) {
    // The position the event gives only says that the view moved; where it now is comes
    // from the layout, which already holds the new offset.
    const float d = std::fabs(ListeningHeight() - yPos);
    // The test for a positive maxDistance also guards the division below.
    inBand_ = maxDistance > 0 && d <= maxDistance;
    if (!inBand_) {
        Release();
        return;
    }
    if (!channel_) {
        auto* audio = AudioSourcesManager::Instance.Get();
        auto* sounds = MapSounds::Current();
        if (audio && sounds) channel_ = audio->PlayMusic(sounds->Get(Clip), 1, true);
    }
    // With maxDistance 100, a distance of 50 gives 0.5; up to 25 the volume is held at 0.75, and
    // at the edge it is 0.05.
    if (auto* channel = channel_.Get(); channel && channel->Source)
        channel->Source->SetVolume(std::clamp(1 - d / maxDistance, MinVolume, MaxVolume));
}

AudioSourceItem* MapAudio::Channel() const { return channel_.Get(); }

void MapAudio::Release() {
    if (auto* channel = channel_.Get()) channel->Stop();
    channel_.Reset();
}
