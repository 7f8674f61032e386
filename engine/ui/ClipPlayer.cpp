/*
 * Runs one clip at a time against the widget's rest position, scale and group alpha. Play looks
 * the clip up, records the rest position and shows the first frame; Update then advances the time
 * and applies samples until the clip loops or reaches Finish, which Stop also uses.
 */
#include "engine/ui/ClipPlayer.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "platform/Log.h"

namespace engine::ui {

bool ClipPlayer::Play(std::string_view name) {
    if (name.empty()) name = defaultClip_;
    const AnimationClip* clip = ClipLibrary::Find(name);
    if (!clip) {
        platform::Log::Warning("No animation clip named \"{}\" on {}", name, Owner().Path());
        return false;
    }
    auto* rt = GetComponent<RectTransform>();
    // Restarting mid-slide must not take the half-way point as the new resting place.
    if (clip_ && clip_->Moves() && rt) rt->SetAnchoredPosition(rest_);
    if (rt) rest_ = rt->AnchoredPosition();
    // Apply skips alpha when the object has no group, so a fading clip needs one added before its
    // first frame.
    if (!clip->alpha.empty() && !GetComponent<CanvasGroup>()) Owner().AddComponent<CanvasGroup>();
    clip_ = clip;
    time_ = 0;
    Apply(0);
    return true;
}

void ClipPlayer::Stop() {
    if (clip_) Finish();
}

void ClipPlayer::Update(float dt) {
    if (!clip_) return;
    time_ += dt;
    if (time_ < clip_->duration) {
        Apply(time_);
        return;
    }
    if (clip_->loop && clip_->duration > 0) {
        // Carries the overshoot into the next round: a 0.5 s clip at 1.2 s resumes at 0.2. A
        // looping clip of zero duration never gets here, as fmod by zero gives NaN.
        time_ = std::fmod(time_, clip_->duration);
        Apply(time_);
        return;
    }
    Finish();
}

void ClipPlayer::Finish() {
    const AnimationClip* clip = clip_;
    Apply(clip->loop ? 0 : clip->duration);
    // Cleared after Apply, which reads clip_, and before the event, so a handler sees the player
    // idle and can start another clip.
    clip_ = nullptr;
    OnFinished(clip->name);
}

void ClipPlayer::Apply(float t) {
    const AnimationClip& c = *clip_;
    if (auto* rt = GetComponent<RectTransform>()) {
        if (c.Moves()) {
            const float dx = AnimationClip::Sample(c.offsetX, t, c.ease).value_or(0);
            const float dy = AnimationClip::Sample(c.offsetY, t, c.ease).value_or(0);
            rt->SetAnchoredPosition({rest_.x + dx, rest_.y + dy});
        }
        if (auto s = AnimationClip::Sample(c.scale, t, c.ease)) rt->SetLocalScale({*s, *s});
    }
    if (auto a = AnimationClip::Sample(c.alpha, t, c.ease))
        if (auto* g = GetComponent<CanvasGroup>()) g->SetAlpha(*a);
}

std::optional<platform::Json> ClipPlayer::Field(std::string_view name) const {
    if (name == "playing") return clip_ ? platform::Json(clip_->name) : platform::Json(nullptr);
    return std::nullopt;
}

}  // namespace engine::ui
