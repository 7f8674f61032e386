/*
 * Simulates and draws a set of particles, each with its own countdown and age. Play queues them
 * with staggered delays, Update turns expired delays into ages and removes those past their
 * lifetime, and Paint derives position, size and fade from the age alone. A negative age marks a
 * particle still waiting.
 */
#include "engine/ui/ParticleBurst.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace engine::ui {

void ParticleBurst::Play(int count, float seconds) {
    if (count <= 0) return;
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    Random& rng = GetEngine().Rng();
    // Evenly spread slots with a random place inside each: the rate stays steady (as a
    // counter ticking up expects) without looking mechanical. The first leaves at once.
    const float slot = seconds / static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
        const float jitter = i == 0 ? 0 : rng.Range(0.0f, 1.0f);
        // For 4 particles over 2 seconds a slot is 0.5, so the one at index 2 leaves between 1.0
        // and 1.5.
        particles_.push_back({std::min(seconds, slot * (static_cast<float>(i) + jitter)), -1,
                              rng.Range(-40.0f, 40.0f)});
    }
}

// Drops waiting and visible particles alike without raising OnFinished.
void ParticleBurst::Clear() {
    particles_.clear();
    emitted_ = 0;
}

int ParticleBurst::Waiting() const {
    return static_cast<int>(std::count_if(particles_.begin(), particles_.end(), [](auto& p) { return p.age < 0; }));
}

int ParticleBurst::Live() const { return static_cast<int>(particles_.size()) - Waiting(); }

void ParticleBurst::Update(float dt) {
    if (particles_.empty()) return;
    int released = 0;
    for (auto& p : particles_) {
        if (p.age >= 0) {
            p.age += dt;
            continue;
        }
        p.delay -= dt;
        if (p.delay <= 0) {
            // With 0.010 s left and a frame of 0.016 s, the particle starts at age 0.006, which
            // keeps its motion independent of the frame rate.
            p.age = -p.delay;  // the part of the frame after its release
            ++released;
        }
    }
    std::erase_if(particles_, [this](auto& p) { return p.age >= lifetime_; });
    emitted_ += released;
    // Raised after the loop over particles_, because a handler may call Play or Clear and change
    // the vector.
    for (int i = 0; i < released; ++i) OnParticle();
    if (particles_.empty()) OnFinished();
}

void ParticleBurst::Paint(Painter& painter, const RectF& rect, float alpha) {
    const Vec2 c = rect.Center();
    for (const auto& p : particles_) {
        if (p.age < 0) continue;
        const float u = std::clamp(p.age / lifetime_, 0.0f, 1.0f);
        // Fast at first, then slowing: halfway through its life a particle has covered 0.75 of the
        // rise, 90 of 120 pixels.
        const float ease = 1 - (1 - u) * (1 - u);
        const float s = size_ * (1 - 0.4f * u);
        // Full strength for the first 70 percent of the life, then a linear fade; at 85 percent
        // half is left.
        const float a = alpha * (u < 0.7f ? 1 : (1 - u) / 0.3f);
        const RectF r{c.x + p.drift * ease - s / 2, c.y - rise_ * ease - s / 2, s, s};
        const Color col = WithAlpha(EffectiveColor(), a);
        if (picture_) painter.DrawPicture(picture_, r, col);
        else painter.FillRect(r, col, s / 2);
    }
}

std::optional<platform::Json> ParticleBurst::Field(std::string_view name) const {
    if (name == "emitted") return platform::Json(emitted_);
    if (name == "live") return platform::Json(Live());
    if (name == "waiting") return platform::Json(Waiting());
    return std::nullopt;
}

}  // namespace engine::ui
