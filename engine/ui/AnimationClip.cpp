/*
 * Keeps a library of named animation clips and works out a track's value at a given time. The
 * library fills itself with the built-in clips on first use, whether that comes from registering,
 * finding or listing. A clip's alpha, scale and offset tracks are separate keyframe lists, and an
 * empty one means that the clip does not touch that property.
 */
#include "engine/ui/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace engine::ui {
namespace {

// Expects u from 0 to 1 and maps both ends to themselves. Halfway, OutCubic is already at 1 -
// 0.125 = 0.875, while InOutSine is at 0.5.
float Eased(float u, Ease ease) {
    switch (ease) {
        case Ease::Linear: return u;
        case Ease::OutCubic: return 1 - std::pow(1 - u, 3.0f);
        case Ease::InOutSine: return 0.5f - 0.5f * std::cos(u * std::numbers::pi_v<float>);
    }
    return u;
}

AnimationClip Named(std::string name, float seconds) {
    AnimationClip c;
    c.name = std::move(name);
    c.duration = seconds;
    return c;
}

AnimationClip Fade(std::string name, float from, float to, float seconds) {
    AnimationClip c = Named(std::move(name), seconds);
    c.alpha = {{0, from}, {seconds, to}};
    return c;
}

AnimationClip Slide(std::string name, float dx, float dy, float seconds) {
    AnimationClip c = Named(std::move(name), seconds);
    c.ease = Ease::OutCubic;
    // An axis without movement keeps an empty track, so Sample gives no value for it instead of a
    // fixed 0. The fade-in ends at 60 percent of the slide: 0.21 of 0.35 seconds.
    if (dx != 0) c.offsetX = {{0, dx}, {seconds, 0}};
    if (dy != 0) c.offsetY = {{0, dy}, {seconds, 0}};
    c.alpha = {{0, 0}, {seconds * 0.6f, 1}};
    return c;
}

// The clips the game's screens ask for by name.
std::map<std::string, AnimationClip, std::less<>> BuiltIns() {
    std::map<std::string, AnimationClip, std::less<>> clips;
    auto add = [&](AnimationClip c) {
        // The name is copied out first, because the clip that holds it is moved in the same call.
        std::string key = c.name;
        clips.emplace(std::move(key), std::move(c));
    };
    add(Slide("SlideLeft", 600, 0, 0.35f));   // comes in from the right, moving left
    add(Slide("SlideRight", -600, 0, 0.35f));
    add(Slide("SlideUp", 0, -300, 0.35f));
    add(Slide("SlideDown", 0, 300, 0.35f));
    add(Fade("FadeIn", 0, 1, 0.4f));
    add(Fade("FadeOut", 1, 0, 0.4f));
    add(Fade("DialogsFadeIn", 0, 1, 0.25f));
    add(Fade("DialogsFadeOut", 1, 0, 0.2f));
    {
        AnimationClip c = Named("Bounce", 0.4f);
        c.scale = {{0, 0.6f}, {0.22f, 1.08f}, {0.32f, 0.97f}, {0.4f, 1}};
        add(std::move(c));
    }
    {
        // A count-down digit or a speech cloud popping up.
        AnimationClip c = Named("Pop", 0.5f);
        c.scale = {{0, 1.6f}, {0.3f, 1}};
        c.alpha = {{0, 0}, {0.2f, 1}};
        add(std::move(c));
    }
    {
        // Taken away: fades while it shrinks to half its size, and ends unseen.
        AnimationClip c = Named("Vanish", 0.3f);
        c.ease = Ease::OutCubic;
        c.scale = {{0, 1}, {0.3f, 0.5f}};
        c.alpha = {{0, 1}, {0.3f, 0}};
        add(std::move(c));
    }
    {
        AnimationClip c = Named("Pulse", 1.0f);
        c.loop = true;
        c.ease = Ease::InOutSine;
        // The first and last values are equal, so the loop restarts without a jump.
        c.scale = {{0, 1}, {0.5f, 1.08f}, {1.0f, 1}};
        add(std::move(c));
    }
    {
        // One gold coin flying up from where it appears and fading.
        AnimationClip c = Named("GoldParticle", 0.8f);
        c.ease = Ease::OutCubic;
        c.offsetY = {{0, -40}, {0.8f, 60}};
        c.scale = {{0, 0.4f}, {0.2f, 1}, {0.8f, 0.8f}};
        c.alpha = {{0, 0}, {0.1f, 1}, {0.6f, 1}, {0.8f, 0}};
        add(std::move(c));
    }
    return clips;
}

std::map<std::string, AnimationClip, std::less<>>& Library() {
    // Built on the first call rather than at program start, so other static objects may use the
    // library while they are being set up.
    static std::map<std::string, AnimationClip, std::less<>> clips = BuiltIns();
    return clips;
}

}  // namespace

// Keyframes must be in ascending time order. Before the first and after the last, the end value
// holds. Easing runs afresh between each pair of keys, not once over the clip: for Bounce's scale
// with linear easing, t = 0.11 is halfway from 0.6 to 1.08 and gives 0.84.
std::optional<float> AnimationClip::Sample(const std::vector<Keyframe>& track, float t, Ease ease) {
    if (track.empty()) return std::nullopt;
    if (t <= track.front().time) return track.front().value;
    for (std::size_t i = 1; i < track.size(); ++i) {
        const Keyframe& a = track[i - 1];
        const Keyframe& b = track[i];
        if (t < b.time) {
            const float span = b.time - a.time;
            const float u = span > 0 ? Eased((t - a.time) / span, ease) : 1;
            return a.value + (b.value - a.value) * u;
        }
    }
    return track.back().value;
}

void ClipLibrary::Register(AnimationClip clip) {
    std::string key = clip.name;
    // A clip with a known name replaces the old one in place, so a pointer from an earlier Find
    // then shows the new contents.
    Library().insert_or_assign(std::move(key), std::move(clip));
}

// Returns null for an unknown name. The pointer leads into the library itself and is not moved by
// later registrations.
const AnimationClip* ClipLibrary::Find(std::string_view name) {
    auto& lib = Library();
    auto it = lib.find(name);
    return it == lib.end() ? nullptr : &it->second;
}

std::vector<std::string> ClipLibrary::Names() {
    std::vector<std::string> names;
    for (auto& [name, clip] : Library()) names.push_back(name);
    return names;
}

}  // namespace engine::ui
