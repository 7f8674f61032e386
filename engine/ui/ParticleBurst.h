#pragma once
// A burst of small particles (the header's gold coins): Play(count, seconds) releases
// count particles spread over that many seconds; each rises from the widget's centre
// with a little sideways spread, shrinks and fades over its lifetime. Particles are
// drawn by the widget itself, not objects of their own.
#include <vector>

#include "engine/Event.h"
#include "engine/Inspectable.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Picture.h"

namespace engine::ui {

class ParticleBurst : public Graphic, public engine::Inspectable {
public:
    explicit ParticleBurst(Color color = style::kGold) : Graphic(color, false) {}

    // Adds a burst; a burst already running goes on beside it. Count 0 does nothing.
    void Play(int count, float seconds);
    void Clear();
    bool IsPlaying() const { return !particles_.empty(); }
    int Emitted() const { return emitted_; }   // released since the last Clear
    int Waiting() const;                       // not released yet
    int Live() const;                          // released and still visible

    ParticleBurst& SetPicture(Picture p) { picture_ = std::move(p); return *this; }
    ParticleBurst& SetParticleSize(float size) { size_ = size; return *this; }
    ParticleBurst& SetLifetime(float seconds) { lifetime_ = seconds; return *this; }
    ParticleBurst& SetRise(float pixels) { rise_ = pixels; return *this; }

    // Each release (the game plays a coin sound per particle), and the end of the last one.
    Event<> OnParticle;
    Event<> OnFinished;

    void Paint(Painter& painter, const RectF& rect, float alpha) override;
    std::optional<platform::Json> Field(std::string_view name) const override;

protected:
    void Update(float dt) override;

private:
    struct Particle {
        float delay;  // seconds until release
        float age = -1;
        float drift;  // sideways, in pixels, over the lifetime
    };
    std::vector<Particle> particles_;
    Picture picture_;
    int emitted_ = 0;
    float size_ = 22;
    float lifetime_ = 0.8f;
    float rise_ = 120;
};

}  // namespace engine::ui
