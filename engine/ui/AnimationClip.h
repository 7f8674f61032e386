#pragma once
// Named animation clips: short keyframed changes of a widget's position (relative to
// where it rests), its subtree's alpha and its scale. The game plays them by name
// ("SlideLeft" for the answer options, "DialogsFadeIn" and "Bounce" for dialogs, ...);
// scenes may register clips of their own.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::ui {

struct Keyframe {
    float time = 0;   // seconds from the clip's start
    float value = 0;
};

enum class Ease { Linear, OutCubic, InOutSine };

struct AnimationClip {
    std::string name;
    float duration = 0;
    bool loop = false;
    Ease ease = Ease::Linear;
    std::vector<Keyframe> offsetX;  // layout units added to the resting position
    std::vector<Keyframe> offsetY;
    std::vector<Keyframe> alpha;    // the subtree's canvas-group alpha
    std::vector<Keyframe> scale;    // uniform scale

    bool Moves() const { return !offsetX.empty() || !offsetY.empty(); }
    // A track's value at t (clamped to its first and last keys); nullopt for no keys.
    static std::optional<float> Sample(const std::vector<Keyframe>& track, float t, Ease ease);
};

class ClipLibrary {
public:
    // Adds or replaces a clip under its name.
    static void Register(AnimationClip clip);
    static const AnimationClip* Find(std::string_view name);
    static std::vector<std::string> Names();
};

}  // namespace engine::ui
