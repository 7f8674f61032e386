#pragma once
// A sound bound to a place on the map: a band of the map (this object's rectangle) where
// its loop plays, loudest at the band's middle and fading to its edges, silent outside.
// It follows the scroll: the height on the map that is heard is the middle of the view.
#include <string>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/ScrollView.h"

class AudioSourceItem;

class MapAudio : public engine::Component {
public:
    static constexpr float MinVolume = 0.05f;
    static constexpr float MaxVolume = 0.75f;

    // The loop, by its name among the map's sounds (made on first use).
    std::string Clip;
    engine::Handle<engine::ui::ScrollView> ScrollRect;
    // Height of the band's middle above the map's bottom, and half the band's height.
    float yPos = 0;
    float maxDistance = 0;

    void calcYPosition();
    // The scroll view moved (its normalized position, as its event gives it).
    void mapValueChanged(engine::ui::Vec2 position);
    // The channel while the sound plays, else empty.
    AudioSourceItem* Channel() const;
    // Height above the map's bottom at the middle of the view.
    float ListeningHeight() const;

protected:
    void Start() override;
    // In the band without a channel (every music channel was busy when the view came in,
    // as when it jumps from one place to another): tries again.
    void Update(float dt) override;
    void OnDestroy() override;

private:
    void Release();
    engine::Handle<AudioSourceItem> channel_;
    bool inBand_ = false;
};
