#pragma once
// Plays named clips on its object (the animation player of a widget). A clip that ends
// leaves its last frame in place and raises OnFinished with its name; a clip that is
// stopped, or whose object goes inactive, jumps to its last frame and ends the same way,
// so code waiting for the end never waits forever.
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Inspectable.h"
#include "engine/ui/AnimationClip.h"
#include "engine/ui/Geometry.h"

namespace engine::ui {

class ClipPlayer : public Component, public engine::Inspectable {
public:
    explicit ClipPlayer(std::string defaultClip = {}) : defaultClip_(std::move(defaultClip)) {}

    // Starts the clip from its beginning (the default clip when name is empty). False,
    // with a warning, for an unknown clip.
    bool Play(std::string_view name = {});
    void Stop();
    bool IsPlaying() const { return clip_ != nullptr; }
    bool IsPlaying(std::string_view name) const { return clip_ && clip_->name == name; }
    const std::string& DefaultClip() const { return defaultClip_; }
    void SetDefaultClip(std::string name) { defaultClip_ = std::move(name); }

    Event<const std::string&> OnFinished;
    std::optional<platform::Json> Field(std::string_view name) const override;

protected:
    void Update(float dt) override;
    void OnDisable() override { Stop(); }

private:
    void Apply(float t);
    void Finish();

    std::string defaultClip_;
    const AnimationClip* clip_ = nullptr;
    float time_ = 0;
    Vec2 rest_;
};

}  // namespace engine::ui
