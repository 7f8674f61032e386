#pragma once
// The persistent frame as start-up makes it (dialogs with the back key and the audio
// service, background, header, footer, loading veil, scene loader) over a headless
// engine on the manual clock, with the gold and diamond currencies, the sandbox ad
// service, and a few scenes that only record that they were entered.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/sdl/audio/Mixer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/market/AdsManager.h"
#include "game/market/AdsOverlay.h"
#include "game/scenes/PersistentFrame.h"
#include "game/shell/GameSettings.h"
#include "game/shell/PermanentBackground.h"
#include "game/shell/PermanentObjects.h"
#include "game/shell/SceneLoader.h"
#include "game/ui/AudioSourcesManager.h"
#include "game/ui/BackButtonPress.h"
#include "game/ui/DialogsUI.h"
#include "game/ui/GameSounds.h"
#include "modules/store/EconomyFixture.h"
#include "modules/store/StoreManager.h"
#include "modules/store/VirtualCurrency.h"
#include "platform/ads/SandboxAdService.h"
#include "engine/ManualEngine.h"

class FrameFixture : public EconomyTest {
protected:
    std::unique_ptr<engine::Engine> ownEngine_;
    engine::Engine* engine_ = nullptr;
    std::vector<std::string> entered;  // scenes built, in order
    Tovaro::Store::InventoryItem* gold = nullptr;
    Tovaro::Store::InventoryItem* diamonds = nullptr;
    std::shared_ptr<platform::ads::SandboxAdService> ads;

    engine::Engine& Engine() { return *engine_; }

    // Scenes this build "has"; everything else is a scene not built yet.
    virtual std::vector<std::string> Scenes() const { return {"main", "map", "market", "settings", "quiz"}; }
    virtual int StartGold() const { return 50; }
    virtual platform::ads::SandboxAdSettings AdSettings() const { return {}; }
    // A bare engine on the manual clock; a drawing fixture opens a front end instead.
    virtual engine::Engine& OpenEngine() {
        ownEngine_ = std::make_unique<engine::Engine>(enginetest::ManualOptions());
        return *ownEngine_;
    }
    virtual void CloseEngine() { ownEngine_.reset(); }

    void SetUp() override {
        EconomyTest::SetUp();
        GameSounds::SetFolder(Dir() / "sounds");
        engine::sdl::Mixer::PreferDummyDriver(true);
        ads = std::make_shared<platform::ads::SandboxAdService>(AdSettings());
        platform::ads::AdService::SetCurrent(ads);

        // The currencies are run state of the engine the game runs on.
        engine_ = &OpenEngine();
        auto& g = Tovaro::Store::StoreManager::Create<Tovaro::Store::VirtualCurrency>("gold", StartGold());
        Tovaro::Store::StoreManager::Create<Tovaro::Store::VirtualCurrency>("diamonds", 3);
        (void)g;
        gold = Tovaro::Store::StoreManager::GetInventoryItem("gold");
        diamonds = Tovaro::Store::StoreManager::GetInventoryItem("diamonds");
        ASSERT_TRUE(gold && diamonds);

        auto& scenes = engine_->Scenes();
        for (const auto& name : Scenes())
            scenes.RegisterScene(name, [this, name](engine::Scene&) { entered.push_back(name); });
        PersistentFrame::RegisterTemplates(scenes);
        scenes.LoadScene("main");
        engine_->Step(0);
        entered.clear();
        ASSERT_TRUE(engine_->Instantiate(PersistentFrame::DialogsTemplate));
        ASSERT_TRUE(engine_->Instantiate(PersistentFrame::BackgroundTemplate));
        ASSERT_TRUE(engine_->Instantiate(PersistentFrame::ObjectsTemplate));
        AdsManager::Init();
        engine_->Step(0);
        engine_->Step(0);
        ASSERT_TRUE(DialogsUI::Instance);
        ASSERT_TRUE(PermanentObjects::Instance);
        ASSERT_TRUE(SceneLoader::Instance);
    }

    void TearDown() override {
        CloseEngine();
        engine_ = nullptr;
        platform::ads::AdService::SetCurrent(nullptr);
        GameSounds::SetFolder({});
        EconomyTest::TearDown();
    }

    DialogsUI& Dialogs() { return *DialogsUI::Instance; }
    DialogInfoUI& Info() { return *Dialogs().Info; }
    DialogConfirmUI& Confirm() { return *Dialogs().Confirm; }
    PermanentObjects& Objects() { return *PermanentObjects::Instance; }
    HeaderScriptUI& Header() { return *Objects().Header; }
    FooterScriptUI& Footer() { return *Objects().Footer; }

    // A press as the player makes it: nothing happens on a button that is not interactable.
    static void Press(engine::ui::Button* button) {
        ASSERT_TRUE(button);
        button->Click();
    }
    static void Press(FooterButtonUI* button) {
        ASSERT_TRUE(button);
        Press(button->Button.Get());
    }
    // The back key through the engine's input queue, and the frame that handles it.
    void Back() {
        Engine().GetInput().PressBack();
        Engine().Step(0);
    }
    std::string Scene() { return Engine().ActiveSceneName(); }
    // Lets a requested scene change commit.
    void Settle() {
        Engine().Step(0);
        Engine().Step(0);
    }
};
