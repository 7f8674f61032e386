#pragma once
// The game as start-up leaves it, in a headless front end on the manual clock: the
// persistent frame (dialogs, header, footer, loading veil, scene loader), the game state,
// the whole catalogue, a player logged in at the reference backend (started in this
// process on a loopback port), the main and personal-challenge scenes, and scenes not
// built here that only record that they were entered. The UTC clock is frozen, so time
// stamps move only when a test moves them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/sdl/FrontEnd.h"
#include "engine/sdl/audio/Mixer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/challenges/PersonalChallengeLimiter.h"
#include "game/challenges/PersonalChallengeManager.h"
#include "game/market/AdsManager.h"
#include "game/quiz/QuestionOptionScript.h"
#include "game/quiz/QuizManager.h"
#include "game/quiz/QuizScriptUI.h"
#include "game/scenes/MainScene.h"
#include "game/scenes/PersistentFrame.h"
#include "game/scenes/PersonalChallengeScene.h"
#include "game/shell/GameManagerScript.h"
#include "game/shell/GameSettings.h"
#include "game/shell/InventoryInitializer.h"
#include "game/shell/MainSceneManager.h"
#include "game/shell/PermanentObjects.h"
#include "game/shell/SceneLoader.h"
#include "game/ui/BackButtonPress.h"
#include "game/ui/DialogsUI.h"
#include "game/ui/GameSounds.h"
#include "modules/baas/API.h"
#include "modules/core/TovaroManager.h"
#include "modules/levelup/LevelUpManager.h"
#include "modules/levelup/Score.h"
#include "modules/social/SocialsManager.h"
#include "modules/store/EconomyFixture.h"
#include "modules/store/StoreManager.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/social/SocialNetwork.h"
#include "server/Server.h"

class PersonalFixture : public EconomyTest {
public:
    static inline std::unique_ptr<server::Server> backend;
    static inline std::filesystem::path dataDir;

    static void SetUpTestSuite() {
        dataDir = std::filesystem::temp_directory_path() / ("qilaa-personal-server-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        backend = std::make_unique<server::Server>();
        server::ServerOptions options;
        options.dataDir = dataDir;
        options.threads = 2;
        if (!backend->Start(options)) {
            ADD_FAILURE() << "reference backend did not start: " << backend->Error();
            backend.reset();
        }
    }
    static void TearDownTestSuite() {
        if (backend) backend->Stop();
        backend.reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

protected:
    // 2026-03-01 09:00:00 UTC.
    static constexpr int64_t kStartSeconds = 1772355600;

    std::unique_ptr<engine::sdl::FrontEnd> fe;
    std::vector<std::string> entered;  // scenes not built here that were entered, in order
    Tovaro::Store::InventoryItem* gold = nullptr;
    Tovaro::LevelUp::Score* score = nullptr;

    engine::Engine& Engine() { return fe->GetEngine(); }

    void SetUp() override {
        EconomyTest::SetUp();
        ASSERT_TRUE(backend);
        platform::Clock::Freeze(kStartSeconds * 1000);
        GameSettings::ResetToDefaults();
        AdsManager::ResetForTesting();
        Tovaro::Social::SocialsManager::ResetForTesting();
        SceneLoader::GameState = {};
        BackButtonPress::OnBackPress.Clear();
        PermanentObjects::ShouldShowConfirmOnButtonsClick = false;
        QuizManager::QuestionsQueue.clear();
        QuizManager::CurrentQuestion = {};
        MainSceneManager::StartCheckingForChallenges = nullptr;
        MainSceneManager::SetPrizeMultiplyFactor = nullptr;
        MainSceneManager::HideFreeGoldsPerHour = nullptr;
        GameSounds::SetFolder(Dir() / "sounds");
        engine::sdl::Mixer::PreferDummyDriver(true);

        InventoryInitializer::init();
        gold = Tovaro::Store::StoreManager::GetInventoryItem("gold");
        score = Tovaro::LevelUp::LevelUpManager::GetScore("personal_challenge");
        ASSERT_TRUE(gold && score);

        engine::sdl::FrontEndOptions options;
        options.headless = true;
        options.manualClock = true;
        options.seed = 3;
        auto open = engine::sdl::FrontEnd::Open(options);
        ASSERT_TRUE(open.frontEnd) << open.error;
        fe = std::move(open.frontEnd);

        auto& scenes = Engine().Scenes();
        Tovaro::TovaroManager::RegisterTemplate(scenes);
        PersistentFrame::RegisterTemplates(scenes);
        scenes.RegisterScene(std::string(SceneLoader::Main), &MainScene::Build);
        scenes.RegisterScene(std::string(SceneLoader::PersonalChallange), &PersonalChallengeScene::Build);
        for (std::string_view name : {SceneLoader::Market, SceneLoader::Map, SceneLoader::Friends, SceneLoader::LeaderBoard})
            scenes.RegisterScene(std::string(name), [this, name](engine::Scene&) { entered.emplace_back(name); });
        scenes.RegisterScene("empty", [](engine::Scene&) {});
        scenes.LoadScene("empty");
        Engine().Step(0);
        ASSERT_TRUE(Engine().Instantiate(Tovaro::TovaroManager::TemplateName));
        ASSERT_TRUE(Engine().Instantiate(PersistentFrame::DialogsTemplate));
        ASSERT_TRUE(Engine().Instantiate(PersistentFrame::BackgroundTemplate));
        ASSERT_TRUE(Engine().Instantiate(PersistentFrame::ObjectsTemplate));
        Engine().CreateObject("GameManager").AddComponent<GameManagerScript>();
        Engine().Step(0);
        Engine().Step(0);
        ASSERT_TRUE(DialogsUI::Instance && PermanentObjects::Instance && GameManagerScript::Instance);
        ASSERT_TRUE(Tovaro::BaaS::API::SetBaseURL(backend->BaseUrl()));
        Login();
    }

    void TearDown() override {
        fe.reset();
        Tovaro::BaaS::API::PlayerToken.reset();
        Tovaro::BaaS::API::PlayerId.reset();
        QuizManager::QuestionsQueue.clear();
        AdsManager::ResetForTesting();
        Tovaro::Social::SocialsManager::ResetForTesting();
        platform::social::SocialNetwork::SetCurrent(nullptr);
        SceneLoader::GameState = {};
        BackButtonPress::OnBackPress.Clear();
        PermanentObjects::ShouldShowConfirmOnButtonsClick = false;
        GameSounds::SetFolder({});
        platform::Clock::Reset();
        EconomyTest::TearDown();
    }

    // Frames of no game time until done() holds, waiting on the loopback socket between
    // them: a bound of frames is also a bound of real time, and no countdown moves.
    bool Pump(const std::function<bool()>& done, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames; ++i) {
            Engine().Step(0);
            if (done()) return true;
            platform::HttpClient::Default().WaitForActivity(std::chrono::milliseconds(5));
        }
        return done();
    }

    void Login() {
        bool done = false;
        Tovaro::BaaS::LoginWithCustomIDRequest r;
        r.CustomId = std::string("personal-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        Tovaro::BaaS::API::LoginWithCustomID(r, [&](const Tovaro::BaaS::LoginResult& result) {
            done = true;
            EXPECT_FALSE(result.isError) << result.ErrorDescription;
        });
        ASSERT_TRUE(Pump([&] { return done; }));
    }

    void Enter(std::string_view scene) {
        Engine().Scenes().LoadScene(scene);
        Engine().Step(0);
        Engine().Step(0);
    }
    std::string Scene() { return Engine().ActiveSceneName(); }

    // Time stamps and game time move together.
    void Later(double seconds) {
        platform::Clock::Advance(std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000)));
        Engine().Step(0);
    }

    // An active object of the current scenes (and the persistent one) by name.
    engine::GameObject* Find(std::string_view name) {
        auto& scenes = Engine().Scenes();
        std::vector<engine::Scene*> all;
        for (const auto& loaded : scenes.LoadedSceneNames()) all.push_back(scenes.FindScene(loaded));
        all.push_back(&scenes.PersistentScene());
        for (engine::Scene* scene : all)
            for (std::size_t i = 0; scene && i < scene->RootCount(); ++i)
                if (auto* hit = FindIn(*scene->Root(i), name)) return hit;
        return nullptr;
    }
    static engine::GameObject* FindIn(engine::GameObject& o, std::string_view name) {
        if (!o.ActiveSelf()) return nullptr;
        if (o.Name() == name) return &o;
        for (std::size_t i = 0; i < o.ChildCount(); ++i)
            if (auto* hit = FindIn(*o.Child(i), name)) return hit;
        return nullptr;
    }
    engine::ui::Button* ButtonNamed(std::string_view name) {
        auto* o = Find(name);
        return o ? o->GetComponent<engine::ui::Button>() : nullptr;
    }
    // A press as the player makes it: nothing happens on a hidden or inactive button.
    void Press(std::string_view name) {
        auto* button = ButtonNamed(name);
        ASSERT_TRUE(button) << "no active button " << name;
        button->Click();
        Engine().Step(0);
    }
    std::string TextOf(std::string_view name) {
        auto* o = Find(name);
        auto* text = o ? o->GetComponent<engine::ui::Text>() : nullptr;
        return text ? text->Logical() : "<no text " + std::string(name) + ">";
    }

    DialogInfoUI& Info() { return *DialogsUI::Instance->Info; }
    DialogConfirmUI& Confirm() { return *DialogsUI::Instance->Confirm; }
    static std::string Body(DialogUI& dialog) { return dialog.BodyText->Logical(); }
    static std::string Title(DialogUI& dialog) { return dialog.TitleText->Logical(); }
    void PressGreen() {
        Confirm().GreenButton->Click();
        Engine().Step(0);
    }
    void PressRed() {
        Confirm().RedButton->Click();
        Engine().Step(0);
    }
    void Back() {
        Engine().GetInput().PressBack();
        Engine().Step(0);
    }
};
