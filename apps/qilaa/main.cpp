// qilaa: the game client. Opens the phone-shaped window (or runs headless), starts the
// reference backend in-process unless --backend names one, and runs the game from the
// splash scene until the player quits.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "engine/sdl/CommandLine.h"
#include "engine/sdl/FrontEnd.h"
#include "game/scenes/GameScenes.h"
#include "game/shell/SceneLoader.h"
#include "game/social/SocialLoginSheet.h"
#include "modules/baas/API.h"
#include "modules/social/SocialsManager.h"
#include "platform/Log.h"
#include "platform/Profile.h"
#include "platform/ads/SandboxAdService.h"
#include "platform/sandbox/SandboxStore.h"
#include "server/Server.h"

using platform::Log;

namespace {

const char* kUsage =
    "usage: qilaa [options]\n"
    "\n"
    "  --profile NAME        play as another profile: its files live in\n"
    "                        $XDG_DATA_HOME/qilaa/NAME/ (default \"default\"); letters,\n"
    "                        digits, '-', '_' and '.' only\n"
    "  --backend URL         use the backend at URL (http:// or https://, e.g.\n"
    "                        http://127.0.0.1:8080/api/); without it the reference\n"
    "                        backend runs inside the game on a free loopback port, with\n"
    "                        its data in the profile folder\n"
    "  --headless            run without a window (drawing still happens offscreen, so\n"
    "                        screenshots work)\n"
    "  --automation          read driver commands on standard input, one JSON answer a\n"
    "                        line on standard output (logs go to standard error and the\n"
    "                        log file); see the \"help\" command\n"
    "  --window WxH          logical screen size, default 540x960\n"
    "  --time-scale N        run game time N times as fast (above 0, up to 1000)\n"
    "  --seed N              seed of the game's random numbers (logged when left out)\n"
    "  --store-sandbox PATH  how the in-app store sandbox answers (a JSON file, see\n"
    "                        platform/sandbox/store-sandbox.example.json)\n"
    "  --ads none|fill|fail  how the ad sandbox answers: every ad fills (default), no\n"
    "                        ad fills, or ads load but fail to show\n"
    "  --help                this text\n"
    "\n"
    "The log is written to qilaa.log in the profile folder.\n";

int Refuse(const std::string& message) {
    std::cerr << "qilaa: " << message << "\n(qilaa --help lists the options)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const auto launched = std::chrono::steady_clock::now();
    std::signal(SIGPIPE, SIG_IGN);

    engine::CommandLine cl = engine::CommandLine::Parse(argc, argv);
    if (cl.TakeFlag("--help") || cl.TakeFlag("-h")) {
        std::cout << kUsage;
        return 0;
    }
    if (!cl.ok()) return Refuse(cl.error);
    const std::optional<std::string> profile = cl.TakeValue("--profile");
    const std::optional<std::string> backend = cl.TakeValue("--backend");
    const std::optional<std::string> storeSandbox = cl.TakeValue("--store-sandbox");
    const std::optional<std::string> ads = cl.TakeValue("--ads");
    if (!cl.rest.empty()) return Refuse("unknown option or missing value: " + cl.rest.front());

    if (profile && !platform::Profile::Select(*profile)) return Refuse("bad profile name \"" + *profile + "\"");
    std::optional<platform::ads::AdFill> fill;
    if (ads) {
        fill = platform::ads::SandboxAdSettings::ParseFill(*ads);
        if (!fill) return Refuse("--ads wants none, fill or fail, not \"" + *ads + "\"");
    }
    if (backend && !Tovaro::BaaS::API::SetBaseURL(*backend))
        return Refuse("--backend wants an http:// or https:// URL, not \"" + *backend + "\"");

    const std::filesystem::path profileDir = platform::Profile::Dir();
    if (!Log::OpenFile(profileDir / "qilaa.log"))
        Log::Warning("could not open the log file in " + profileDir.string() + "; logging to standard error only");
    Log::Info("qilaa starting, profile \"" + platform::Profile::Name() + "\" in " + profileDir.string());

    if (storeSandbox) {
        std::string error;
        if (!platform::sandbox::SandboxStore::UseSettingsFile(*storeSandbox, error))
            return Refuse("--store-sandbox " + *storeSandbox + ": " + error);
    }
    if (fill) platform::ads::SandboxAdService::UseFill(*fill);

    // The front end first: without a display there is nothing to start a backend for.
    engine::sdl::FrontEndOpen open = engine::sdl::FrontEnd::Open(cl.options);
    if (!open.frontEnd) {
        std::cerr << "qilaa: " << open.error << "\n";
        Log::Error(open.error);
        return 1;
    }
    engine::sdl::FrontEnd& fe = *open.frontEnd;

    // The embedded default: the reference backend on a free loopback port.
    std::unique_ptr<server::Server> embedded;
    if (Tovaro::BaaS::API::BaseURL.empty()) {
        embedded = std::make_unique<server::Server>();
        server::ServerOptions options;
        options.dataDir = profileDir / "backend";
        options.threads = 2;
        options.sandbox = true;  // the game's social sheet signs in there
        if (!embedded->Start(options)) {
            std::cerr << "qilaa: the built-in backend did not start: " << embedded->Error() << "\n";
            Log::Error("the built-in backend did not start: " + embedded->Error());
            return 1;
        }
        Tovaro::BaaS::API::SetBaseURL(embedded->BaseUrl());
        Log::Info("built-in backend at " + embedded->BaseUrl());
    } else {
        Log::Info("backend at " + Tovaro::BaaS::API::BaseURL);
    }

    engine::Engine& engine = fe.GetEngine();
    // The social network's sandbox lives beside the backend; its dialogs are the game's
    // sheet, and shares read what was drawn last.
    SocialLoginSheet::UseSandbox(engine.Scenes(), Tovaro::BaaS::API::BaseURL);
    SocialLoginSheet::ShareScreenFrom(fe.GetRenderer());
    GameScenes::RegisterAll(engine.Scenes());
    // How long start-up takes, from launch to the first frame of the main scene.
    bool mainShown = false;
    engine::ScopedConnection shown(engine.Scenes().OnActiveSceneChanged.Add(
        [&](const std::string&, const std::string& current) {
            if (mainShown || current != SceneLoader::Main) return;
            mainShown = true;
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - launched).count();
            char line[96];
            std::snprintf(line, sizeof line, "Start-up: the main scene after %.2f s", seconds);
            Log::Info(line);
        }));
    engine.Scenes().LoadScene(GameScenes::First);

    const int code = fe.Run();
    Log::Info("qilaa stopping");
    Tovaro::Social::SocialsManager::ScreenReader = nullptr;
    shown = {};
    open.frontEnd.reset();
    if (embedded) embedded->Stop();
    Log::CloseFile();
    return code;
}
