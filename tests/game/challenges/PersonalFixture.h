#pragma once
// The game as start-up leaves it, in a headless front end on the manual clock: the
// persistent frame (dialogs, header, footer, loading veil, scene loader), the game state,
// the whole catalogue, a player logged in at the reference backend (started in this
// process on a loopback port), the main and personal-challenge scenes, and scenes not
// built here that only record that they were entered. The UTC clock is frozen, so time
// stamps move only when a test moves them.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/sdl/FrontEnd.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/GameFixture.h"
#include "modules/social/SocialFixture.h"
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
#include "platform/social/SocialNetwork.h"
#include "support/Headless.h"

class PersonalFixture : public GameFixture<EconomyTest> {
protected:
    // 2026-03-01 09:00:00 UTC.
    static constexpr int64_t kStartSeconds = 1772355600;

    std::unique_ptr<engine::sdl::FrontEnd> fe;
    std::vector<std::string> entered;  // scenes not built here that were entered, in order
    Tovaro::Store::InventoryItem* gold = nullptr;
    Tovaro::LevelUp::Score* score = nullptr;

    engine::Engine& Engine() { return fe->GetEngine(); }
    engine::Engine& GameEngine() override { return Engine(); }

    void SetUp() override {
        GameFixture::SetUp();
        if (HasFatalFailure()) return;
        platform::Clock::Freeze(kStartSeconds * 1000);

        ASSERT_TRUE(testsupport::OpenHeadless(fe, 3, ScreenWidth(), ScreenHeight()));
        // The catalogue is run state of the engine the game runs on.
        InventoryInitializer::init();
        gold = Tovaro::Store::StoreManager::GetInventoryItem("gold");
        score = Tovaro::LevelUp::LevelUpManager::GetScore("personal_challenge");
        ASSERT_TRUE(gold && score);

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
        ASSERT_TRUE(backend.PointClient());
        Login();
    }

    void TearDown() override {
        fe.reset();
        platform::social::SocialNetwork::SetCurrent(nullptr);
        platform::Clock::Reset();
        GameFixture::TearDown();
    }

    virtual void Login() { LoginAs("personal-"); }
    // The screen the game is drawn on (a layout test opens others).
    virtual int ScreenWidth() const { return 540; }
    virtual int ScreenHeight() const { return 960; }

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
    // Names used more than once among the active scene's active objects (a button's
    // caption child is always "Text", found through its button).
    std::vector<std::string> RepeatedNames() {
        std::map<std::string, int> seen;
        std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& o) {
            if (!o.ActiveSelf()) return;
            if (o.Name() != "Text") ++seen[o.Name()];
            for (std::size_t i = 0; i < o.ChildCount(); ++i) walk(*o.Child(i));
        };
        auto& scene = Engine().Scenes().ActiveScene();
        for (std::size_t i = 0; i < scene.RootCount(); ++i) walk(*scene.Root(i));
        std::vector<std::string> repeated;
        for (auto& [name, count] : seen)
            if (count > 1) repeated.push_back(name);
        return repeated;
    }
    engine::ui::Button* ButtonNamed(std::string_view name) {
        auto* o = Find(name);
        return o ? o->GetComponent<engine::ui::Button>() : nullptr;
    }
    // The sandbox social network beside the backend, its account dialogs answered as the
    // test scripts them in socialDialogs; returns when the social layer is ready.
    std::shared_ptr<Tovaro::Social::testing::ScriptedDialogs> socialDialogs;
    void StartSandboxSocialNetwork() {
        namespace sdk = platform::social;
        socialDialogs = std::make_shared<Tovaro::Social::testing::ScriptedDialogs>();
        auto network = sdk::SandboxSocialNetwork::Create(
            {sdk::SandboxSocialNetwork::UrlBesideBackend(backend->BaseUrl()), Dir() / "social-session.json", nullptr, {}});
        network->SetDialogHook(socialDialogs);
        sdk::SocialNetwork::SetCurrent(network);
        bool ready = false;
        engine::ScopedConnection init =
            Tovaro::Social::SocialsManager::OnPlatformInit.Add([&](Tovaro::Social::PlatformType) { ready = true; });
        Tovaro::Social::SocialsManager::Initialize();
        ASSERT_TRUE(Pump([&] { return ready; }));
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
