#pragma once
// The real market and settings scenes in the personal-challenge game, with a platform
// purchaser over a sandbox store of the test's own settings.
#include <memory>
#include <string>

#include "game/challenges/PersonalFixture.h"
#include "game/market/AdPlatform.h"
#include "game/scenes/MarketScene.h"
#include "game/scenes/SettingsScene.h"
#include "modules/iap/PlatformIAPurchaser.h"
#include "platform/sandbox/SandboxStore.h"

// A rewarded-video platform whose video is ready when the test says so.
struct TestVideo : AdPlatform {
    explicit TestVideo(bool isReady) : ready(isReady) {}
    bool ready;
    int shown = 0;
    void Init() override {}
    void ShowRewardedAd() override { ++shown; }
    bool IsRewardedAdReady() override { return ready; }
    bool IsInterstitialAdReady() override { return false; }
    void LoadInterstitialAd() override {}
    void ShowInterstitialAd() override {}
};

class MarketFixture : public PersonalFixture {
protected:
    std::shared_ptr<platform::sandbox::SandboxStore> store;

    void SetUp() override {
        PersonalFixture::SetUp();
        if (HasFatalFailure()) return;
        auto& scenes = Engine().Scenes();
        MarketScene::RegisterTemplates(scenes);
        scenes.RegisterScene(std::string(SceneLoader::Market), &MarketScene::Build);
        scenes.RegisterScene(std::string(SceneLoader::Settings), &SettingsScene::Build);
    }

    // The purchaser over a sandbox with these settings (JSON), answered before it returns.
    void OpenStore(const std::string& settingsJson) {
        auto settings = platform::sandbox::SandboxStoreSettings::Parse(settingsJson);
        const std::string error = settings ? std::string() : settings.error().message;
        ASSERT_TRUE(settings) << error;
        store = std::make_shared<platform::sandbox::SandboxStore>(*settings);
        auto& purchaser = Tovaro::IAP::TovaroIAPurchaser::Activate<Tovaro::IAP::PlatformIAPurchaser>(store);
        purchaser.DefineMarketItemsAsProducts();
        purchaser.InitializePurchaser();
        Engine().RunFor(2, 0.1);
    }
    bool Veiled() { return PermanentObjects::Instance->Loading->ActiveSelf(); }
    engine::GameObject* Entry(std::string_view name) { return Find(name); }
    float EntryTop(std::string_view name) {
        auto* e = Entry(name);
        return e ? -e->GetComponent<engine::ui::RectTransform>()->AnchoredPosition().y : -1;
    }
    std::string PriceOf(const std::string& pack) {
        auto* e = Entry("Pack_" + pack);
        auto* t = e ? e->Find("Button/Text") : nullptr;
        return t ? t->GetComponent<engine::ui::Text>()->Logical() : "<none>";
    }
};
