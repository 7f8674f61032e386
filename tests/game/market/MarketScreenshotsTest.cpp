// The market, the settings with the name popup, and the home screen's hourly top-up drawn
// headless at phone size, written to $QILAA_SCREENSHOT_DIR when it is set (to look at),
// else to the test's own folder.
#include <cstdlib>

#include "game/market/MarketFixture.h"
#include "game/market/MarketManager.h"
#include "game/market/FreeGoldsAfterHour.h"

namespace {

class MarketScreenshots : public MarketFixture {
protected:
    void Shoot(const std::string& name) {
        fe->Step(1.0 / 60);
        const char* dir = std::getenv("QILAA_SCREENSHOT_DIR");
        const auto file = (dir && *dir ? std::filesystem::path(dir) : Dir()) / (name + ".png");
        const auto status = fe->SaveScreenshot(file);
        EXPECT_TRUE(status.ok()) << status.error;
        EXPECT_GT(std::filesystem::file_size(file), 10000u) << name << " looks empty";
    }
};

TEST_F(MarketScreenshots, MarketSettingsAndTheHourlyTopUp) {
    AdsManager::RewardedVideoAdPlatform() = std::make_shared<TestVideo>(true);
    OpenStore(R"({"products": [{"id": "gold2", "priceText": "10.00 ر.س"}, {"id": "gold3", "priceText": "15.00 ر.س"},
                               {"id": "gold4", "priceText": "22.00 ر.س"}]})");
    Enter(SceneLoader::Market);
    MarketManager::Instance()->AddFacebookInviteButton();
    Engine().RunFor(1, 0.05);
    ASSERT_TRUE(Find("VideoPack") && Find("FacebookPack"));
    Shoot("market");

    Enter(SceneLoader::Settings);
    Engine().RunFor(0.5, 0.05);
    Shoot("settings");
    Press("ShowChangeNamePopup");
    Engine().RunFor(1, 0.05);
    Shoot("settings_name");
    PressRed();

    gold->SetBalance(4);
    Enter(SceneLoader::Main);
    Engine().RunFor(1, 0.05);
    ASSERT_TRUE(FreeGoldsAfterHour::Instance()->Owner().ActiveSelf());
    Shoot("main_free_golds");
}

}  // namespace
