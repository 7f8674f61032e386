#pragma once
// The game's own sounds: every clip is synthesised from a short recipe here (tones,
// noise bursts and two music loops), written once as a WAV file into the sounds folder
// and read back from there on later runs. Nothing is downloaded.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "platform/Expected.h"

class GameSounds {
public:
    GameSounds() = delete;

    static constexpr std::string_view Tick = "tick";
    static constexpr std::string_view Right = "right";
    static constexpr std::string_view Wrong = "wrong";
    static constexpr std::string_view Click = "click";
    static constexpr std::string_view Gold = "gold";
    static constexpr std::string_view DialogPop = "dialog_pop";
    static constexpr std::string_view OptionSlide = "option_slide";
    static constexpr std::string_view HelpActivated = "help_activated";
    static constexpr std::string_view Win = "win";
    static constexpr std::string_view QuizMusic = "quiz_music";
    static constexpr std::string_view BackgroundMusic = "background_music";
    static constexpr std::string_view CoinRemove = "coin_remove";
    static constexpr std::string_view CloudPop = "cloud_pop";

    static std::span<const std::string_view> Names();

    // The clip by name, loaded (and generated first when its file is missing) on first
    // use; null for a name that has no recipe.
    static engine::AudioClipRef Get(std::string_view name);
    // Renders the recipe without touching any file.
    static engine::AudioClipRef Render(std::string_view name);
    // Writes every clip whose file is missing; the error of the last file that could not be written.
    static platform::Expected<void> Generate(const std::filesystem::path& folder);

    // Default (and after SetFolder with an empty path): "sounds" in the profile folder.
    static std::filesystem::path Folder();
    static void SetFolder(std::filesystem::path folder);
    // Forgets the loaded clips (tests, a new folder).
    static void Unload();
};
