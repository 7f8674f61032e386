// Resident memory of the running front end: the menu screen drawn frame after frame with
// its fonts, every game sound made and held by the audio service's channels (SDL's dummy
// audio driver), headless and, when a display is there, in a window. Each case runs in
// a fresh child process so one does not inherit what the other touched; the counters
// are the child's VmRSS and VmHWM in MB after the frames.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "bench/menu_scene.h"
#include "engine/GameObject.h"
#include "engine/sdl/FrontEnd.h"
#include "engine/sdl/audio/Mixer.h"
#include "game/ui/AudioSourcesManager.h"
#include "game/ui/GameSounds.h"

namespace {

using namespace engine::ui;

constexpr int kFrames = 180;

struct Usage {
    double rssMb = -1;
    double hwmMb = -1;
};

double StatusKb(std::string_view key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::strtod(line.c_str() + key.size(), nullptr);
        }
    }
    return -1;
}

// The menu, a dialog-sized heading and every font size the game draws in, so each face
// is open in each size, plus the audio service playing every clip on its channels.
void BuildScene(engine::Scene& scene) {
    bench::BuildMenu(scene);
    auto& root = *scene.Find("Menu");
    const int sizes[] = {style::kFontTitle, style::kFontHeading, style::kFontBody, style::kFontButton,
                         style::kFontSmall};
    float y = 0.35f;
    for (int size : sizes) {
        for (bool bold : {false, true}) {
            auto& line = root.CreateChild("Sample");
            line.AddComponent<RectTransform>().Place({.5f, y}, {500, 50});
            line.AddComponent<Text>("أهلاً بك في قلعة الأسئلة 2024 Qilaa", size).SetBold(bold);
            y += 0.03f;
        }
    }
    auto& host = root.CreateChild("Audio");
    auto& audio = AudioSourcesManager::Create(host);
    std::size_t music = 0;
    std::size_t sound = 0;
    for (std::string_view name : GameSounds::Names()) {
        const bool isMusic = name == GameSounds::QuizMusic || name == GameSounds::BackgroundMusic;
        auto& pool = isMusic ? audio.MusicSources : audio.SoundsSources;
        std::size_t& next = isMusic ? music : sound;
        if (next >= pool.size() || !pool[next] || !pool[next]->Source) continue;
        auto& channel = *pool[next++]->Source;
        channel.SetClip(GameSounds::Render(name));
        channel.SetLoop(isMusic);
        channel.SetVolume(0.5f);
        channel.Play();
    }
}

// Runs in the child; returns the exit code.
int Measure(bool headless, int out) {
    engine::sdl::Mixer::PreferDummyDriver(true);
    engine::sdl::FrontEndOptions options;
    options.headless = headless;
    options.manualClock = true;
    auto open = engine::sdl::FrontEnd::Open(options);
    if (!open.frontEnd) {
        std::fprintf(stderr, "%s\n", open.error.c_str());
        return 3;
    }
    auto& fe = *open.frontEnd;
    fe.GetEngine().Scenes().RegisterScene("menu", BuildScene);
    fe.GetEngine().Scenes().LoadScene("menu");
    for (int i = 0; i < kFrames; ++i) {
        fe.Step(1.0 / 60);
    }
    const Usage usage{StatusKb("VmRSS:") / 1024, StatusKb("VmHWM:") / 1024};
    // QILAA_MEMORY_MAPS=file keeps the child's mappings, to see what the memory is.
    if (const char* maps = std::getenv("QILAA_MEMORY_MAPS"); maps != nullptr && maps[0] != '\0') {
        std::ifstream in("/proc/self/smaps");
        std::ofstream(maps) << in.rdbuf();
    }
    return write(out, &usage, sizeof usage) == static_cast<ssize_t>(sizeof usage) ? 0 : 4;
}

void RunCase(benchmark::State& state, bool headless) {
    if (!headless && std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        state.SkipWithError("no display (run under xvfb-run for the window figure)");
        for (auto _ : state) {
        }
        return;
    }
    Usage usage;
    for (auto _ : state) {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            state.SkipWithError("pipe failed");
            break;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            _exit(Measure(headless, pipeFds[1]));
        }
        close(pipeFds[1]);
        const bool got = child > 0 && read(pipeFds[0], &usage, sizeof usage) == static_cast<ssize_t>(sizeof usage);
        close(pipeFds[0]);
        int status = 0;
        if (child > 0) waitpid(child, &status, 0);
        if (!got) {
            state.SkipWithError("the measuring process failed (see its output above)");
            break;
        }
    }
    state.counters["VmRSS_MB"] = usage.rssMb;
    state.counters["VmHWM_MB"] = usage.hwmMb;
    std::printf("%s: VmRSS %.1f MB, VmHWM %.1f MB after %d frames\n", headless ? "headless" : "window",
                usage.rssMb, usage.hwmMb, kFrames);
}

void BM_MemoryHeadless(benchmark::State& state) { RunCase(state, true); }
void BM_MemoryWindow(benchmark::State& state) { RunCase(state, false); }

BENCHMARK(BM_MemoryHeadless)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
