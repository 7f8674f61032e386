#pragma once
// Builds the persistent object groups that frame every scene, as engine templates that
// start-up instantiates: the dialogs (with the back key and the audio service), the
// background, and the persistent objects (header, footer, loading indicator, scene
// loader). Each group moves itself to the persistent scene when it wakes.
#include <string_view>

namespace engine {
class GameObject;
class SceneManager;
}  // namespace engine

class PersistentFrame {
public:
    PersistentFrame() = delete;

    static constexpr std::string_view DialogsTemplate = "PermanentDialogs";
    static constexpr std::string_view BackgroundTemplate = "PermanentBackground";
    static constexpr std::string_view ObjectsTemplate = "PermanentObjects";

    static void RegisterTemplates(engine::SceneManager& scenes);

    // The template builders, each filling the group's root object.
    static void BuildDialogs(engine::GameObject& root);
    static void BuildBackground(engine::GameObject& root);
    // Makes a second root, "Loading", beside the given one: the indicator draws above
    // the frame and below the dialogs.
    static void BuildObjects(engine::GameObject& root);
};
