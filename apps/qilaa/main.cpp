// qilaa: the game client. Opens the phone-shaped window (or runs headless), starts the
// reference backend in-process unless --backend names one, and runs the game from the
// splash scene until the player quits.
#include <CLI/CLI.hpp>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "engine/sdl/FrontEnd.h"
#include "engine/sdl/FrontEndFlags.h"
#include "game/map/MapProgress.h"
#include "game/scenes/GameScenes.h"
#include "game/shell/GameSession.h"
#include "game/shell/SceneLoader.h"
#include "game/social/SocialLoginSheet.h"
#include "modules/baas/API.h"
#include "modules/iap/IAPMarket.h"
#include "modules/social/SocialsManager.h"
#include "modules/store/StoreManager.h"
#include "platform/DataFiles.h"
#include "platform/Log.h"
#include "platform/Profile.h"
#include "platform/QuitSignals.h"
#include "platform/ads/SandboxAdService.h"
#include "platform/sandbox/SandboxStore.h"
#include "server/Server.h"

using platform::Log;

namespace {

int Refuse(const std::string& message) {
    std::cerr << "qilaa: " << message << " (qilaa --help lists the options)\n";
    return 2;
}

// The app's own options; the front end adds its flags beside them.
struct AppOptions {
    std::optional<std::string> profile, backend, storeSandbox, ads;
    bool developerKeys = false;
};

void AddAppOptions(CLI::App& app, AppOptions& o) {
    auto text = [&app](const char* name, std::optional<std::string>& into, const char* type, const char* about) {
        app.add_option_function<std::string>(name, [&into](const std::string& v) { into = v; }, about)->type_name(type);
    };
    text("--profile", o.profile, "NAME",
         "play as another profile: its files live in $XDG_DATA_HOME/qilaa/NAME/ (default \"default\"); letters, "
         "digits, '-', '_' and '.' only");
    text("--backend", o.backend, "URL",
         "use the backend at URL (http:// or https://, e.g. http://127.0.0.1:8080/api/); without it the reference "
         "backend runs inside the game on a free loopback port, with its data in the profile folder");
    text("--store-sandbox", o.storeSandbox, "PATH",
         "how the in-app store sandbox answers (a JSON file, see platform/sandbox/store-sandbox.example.json; "
         "default: the shipped listing, store/products.json among the game's data files)");
    text("--ads", o.ads, "none|fill|fail",
         "how the ad sandbox answers: every ad fills (default), no ad fills, or ads load but fail to show");
    app.add_flag("--developer-keys", o.developerKeys,
                 "on the map, releasing left Shift beats a due castle (or passes a node) and N passes a node");
}

}  // namespace

int main(int argc, char** argv) {
    const auto launched = std::chrono::steady_clock::now();
    std::signal(SIGPIPE, SIG_IGN);
    // Before any thread starts: SIGINT and SIGTERM end the run through its own quit.
    platform::QuitSignals quitSignals;

    CLI::App cli("The game: opens the phone-shaped window (or runs headless) and plays from the splash scene "
                 "until the player quits.",
                 "qilaa");
    engine::sdl::FrontEndOptions frontEndOptions;
    AppOptions appOptions;
    AddAppOptions(cli, appOptions);
    engine::sdl::AddFrontEndFlags(cli, frontEndOptions);
    cli.footer("The log is written to qilaa.log in the profile folder. The game's data files are read from " +
               platform::AssetsDir().string() + ".");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << cli.help();
        return 0;
    } catch (const CLI::ParseError& e) {
        return Refuse(e.what());
    }
    const auto& [profile, backend, storeSandbox, ads, developerKeys] = appOptions;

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
        Log::Warning("could not open the log file in {}; logging to standard error only", profileDir.string());
    Log::Info("qilaa starting, profile \"{}\" in {}", platform::Profile::Name(), profileDir.string());

    {
        // The store keeps the purchases the player approved in the profile folder until
        // the game has paid them, so a purchase survives the game being killed.
        // Without --store-sandbox the store lists the game's packs as the shipped listing
        // prices them (assets/store/products.json), as a real store's listing would.
        const std::filesystem::path listing = platform::AssetsDir() / "store" / "products.json";
        std::error_code ec;
        const std::filesystem::path settings =
            storeSandbox ? std::filesystem::path(*storeSandbox)
                         : (std::filesystem::is_regular_file(listing, ec) ? listing : std::filesystem::path());
        auto used = platform::sandbox::SandboxStore::UseSettingsFile(settings, profileDir / "store-sandbox-purchases.json");
        if (!used)
            return Refuse((storeSandbox ? "--store-sandbox " : "the store listing ") + settings.string() + ": " +
                          used.error().message);
    }
    if (fill) platform::ads::SandboxAdService::UseFill(*fill);

    // The front end first: without a display there is nothing to start a backend for.
    engine::sdl::FrontEndOpen open = engine::sdl::FrontEnd::Open(frontEndOptions);
    if (!open.frontEnd) {
        std::cerr << "qilaa: " << open.error << "\n";
        Log::Error(open.error);
        return 1;
    }
    engine::sdl::FrontEnd& fe = *open.frontEnd;
    fe.QuitOn(quitSignals);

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
            Log::Error("the built-in backend did not start: {}", embedded->Error());
            return 1;
        }
        Tovaro::BaaS::API::SetBaseURL(embedded->BaseUrl());
        Log::Info("built-in backend at {}", embedded->BaseUrl());
    } else {
        Log::Info("backend at {}", Tovaro::BaaS::API::BaseURL);
    }

    engine::Engine& engine = fe.GetEngine();
    // The run's state has one owner, handed to the engine so scenes reach it there; it
    // goes with the engine, after every scene object.
    engine.GetServices().Provide(std::make_unique<GameSession>());
    // Market prices buy through the in-app purchase module from the start: a buy before its
    // purchaser is ready fails at once instead of waiting for an answer.
    Tovaro::Store::StoreManager::SetMarketPurchases(std::make_shared<Tovaro::IAP::IAPMarket>());
    MapProgress::Of(engine).DeveloperKeys = developerKeys;
    // The social network's sandbox lives beside the backend; its dialogs are the game's
    // sheet, and shares read what was drawn last.
    SocialLoginSheet::UseSandbox(engine.Scenes(), Tovaro::BaaS::API::BaseURL);
    SocialLoginSheet::ShareScreenFrom(fe.GetRenderer().GetDisplay());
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
    Tovaro::Social::SocialsManager::ScreenReader() = nullptr;
    shown = {};
    open.frontEnd.reset();
    if (embedded) embedded->Stop();
    Log::CloseFile();
    return code;
}
