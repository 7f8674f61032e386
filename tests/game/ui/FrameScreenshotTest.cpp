// The frame drawn at phone size and used as a player uses it: taps go through the real
// hit-test, so a dialog or an ad that covers the screen really blocks what is below.
// Screenshots of the frame, both dialogs and the ad are left in the temp folder for
// people to look at.
#include <deque>
#include <filesystem>

#include "engine/automation/Driver.h"
#include "engine/sdl/FrontEnd.h"
#include "game/ui/FrameFixture.h"
#include "game/ui/Widgets.h"
#include "platform/Json.h"

using platform::Json;

// Plays through the frame with text commands, as a tester would, over a headless SDL front end.
// Run hands a line to the automation driver and steps frames until the reply hook has put an
// answer in answers; Ok and Refusal then read the JSON reply's ok and error fields. The clock is
// manual, so animations, ads and scene changes move on only while the test steps frames or runs
// the engine. Taps that must fail matter as much as those that work: they show that a dialog, an
// ad or the veil really covers the footer.
class FrameScreenshotTest : public FrameFixture {
protected:
    std::unique_ptr<engine::sdl::FrontEnd> fe;
    std::unique_ptr<engine::automation::Driver> driver;
    std::deque<std::string> answers;

    engine::Engine& OpenEngine() override {
        engine::sdl::FrontEndOptions options;
        options.headless = true;
        options.manualClock = true;
        options.seed = 1;
        auto open = engine::sdl::FrontEnd::Open(options);
        if (!open.frontEnd) {
            ADD_FAILURE() << open.error;
            // A bare engine lets the base SetUp run on; fe stays null, and this fixture's SetUp
            // stops on that.
            return FrameFixture::OpenEngine();
        }
        fe = std::move(open.frontEnd);
        // The main scene's own content between header and footer.
        fe->GetEngine().Scenes().RegisterScene("lobby", [](engine::Scene& scene) {
            auto& canvas = scene.CreateObject("Canvas");
            Widgets::Layer(canvas, 0);
            auto& content = Widgets::ContentArea(canvas);
            auto& play = Widgets::Button(content, "PersonalChallange", "التحدي الشخصي");
            play.Owner().GetComponent<engine::ui::RectTransform>()->Place({0.5f, 0.5f}, {360, 96}, {0, 60});
        });
        return fe->GetEngine();
    }
    void CloseEngine() override {
        // The driver was built on the front end's engine and UI, so it has to go before them.
        driver.reset();
        fe.reset();
        // Releases the bare engine of the fallback; with a front end there is none to release.
        FrameFixture::CloseEngine();
    }
    void SetUp() override {
        FrameFixture::SetUp();
        ASSERT_TRUE(fe);
        gold->SetBalance(1250);
        Objects().Header->Profile->Name->SetText("سلمى الأحمد");
        Engine().Scenes().LoadScene("lobby");
        engine::automation::DriverHooks hooks;
        hooks.screenshot = [this](const std::filesystem::path& f) { return fe->SaveScreenshot(f).error; };
        hooks.reply = [this](const std::string& line) { answers.push_back(line); };
        driver = std::make_unique<engine::automation::Driver>(Engine(), fe->Ui(), std::move(hooks));
        // One second of game time, for the lobby to replace the main scene and settle.
        Frames(60);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) fe->Step(1.0 / 60);
    }
    Json Run(const std::string& line) {
        // Leftover answers must go first, because the front one is taken as the reply to this
        // line.
        answers.clear();
        driver->Submit(line);
        // Gives up after 2000 frames, about 33 seconds of game time. The empty object returned
        // then has no ok field, so Ok reports a failure instead of hanging.
        for (int i = 0; i < 2000 && answers.empty(); ++i) fe->Step(1.0 / 60);
        if (answers.empty()) return Json::object();
        auto reply = platform::ParseJson(answers.front());
        return reply ? *reply : Json::object();
    }
    // The assertion leaves only this helper; the test goes on after a failed command.
    void Ok(const std::string& line) {
        const Json reply = Run(line);
        ASSERT_TRUE(reply.value("ok", false)) << line << " -> " << reply.dump();
    }
    // Empty when the command succeeded, so a tap that wrongly gets through fails the search for
    // "covered".
    std::string Refusal(const std::string& line) { return Run(line).value("error", ""); }
    void Shot(const std::string& name) {
        Frames(40);  // let the entrance animations finish
        Ok("screenshot " + (std::filesystem::temp_directory_path() / ("qilaa-frame-" + name + ".png")).string());
    }
};

TEST_F(FrameScreenshotTest, TheFrameDialogsAndAdsAreDrawnAndTappedAsAPlayerWould) {
    // Every piece a player taps is found by its own name.
    for (const char* name : {"Header", "Golds", "Diamonds", "Profile", "Name", "Image", "CurrentCastle", "Footer",
                             "FreeGoldsButton", "Market", "Settings"})
        Ok(std::string("find ") + name);
    Shot("header-footer");

    Dialogs().GetInfoDialog().SetTitle("مبروك").SetText("تمت إضافة 2 دنانير إلى رصيدك بنجاح").Show();
    Shot("info");
    EXPECT_NE(Refusal("tap Market").find("covered"), std::string::npos) << "the dialog blocks the frame";
    Ok("tap PermanentDialogs/Info/ForeGround/Button");
    Frames(2);
    EXPECT_FALSE(Info().IsShown());

    bool accepted = false;
    Dialogs().GetConfirmDialog()
        .SetTitle("الخروج")
        .SetText("هل أنت متأكد؟ سيتم إنهاء السباق وستخسر الدنانير التي دفعتها للدخول")
        .SetGreenButtonText("نعم")
        .SetRedButtonText("لا")
        .GreenButtonOnClick([&] { accepted = true; })
        .Show();
    Shot("confirm");
    Ok("tap GreenButton");
    Frames(2);
    EXPECT_TRUE(accepted);
    EXPECT_FALSE(Confirm().IsShown());

    // The free-gold button once a video is ready, then the video over everything.
    ASSERT_TRUE(Engine().RunUntil([this] { return Footer().FreeGoldsButton->IsEnabled(); }, 10, 0.1));
    Ok("tap FreeGoldsButton");
    Frames(90);
    ASSERT_TRUE(ads->CurrentShow());
    Shot("rewarded");
    EXPECT_NE(Refusal("tap Market").find("covered"), std::string::npos) << "the ad blocks the frame";
    // Runs the video's full length on top of the frames already spent on it, so it is certainly
    // over before the close button is tapped.
    Engine().RunFor(ads->Settings().rewardedSeconds, 0.1);
    Shot("rewarded-done");
    Ok("tap CloseAd");
    Frames(5);
    EXPECT_FALSE(ads->CurrentShow());
    // The very tap that was refused under the dialog and the ad now gets through and changes the
    // scene.
    Ok("tap Market");
    Frames(3);
    EXPECT_EQ(Scene(), "market");

    // An interstitial between matches, and the loading veil.
    GameSettings::Get().InterstitialAdsShowInterval = 1;
    AdsManager::RequestAdMobInterstitialIfNeeded();
    // The request only starts the loading; showing has to wait until the ad is ready.
    ASSERT_TRUE(Engine().RunUntil([this] { return ads->IsInterstitialReady(); }, 10, 0.1));
    AdsManager::ShowAdmobInterstitialIfPossible();
    Frames(30);
    ASSERT_TRUE(ads->CurrentShow());
    Shot("interstitial");
    // Sent through the driver as a command, unlike the fixture's Back(), which writes to the
    // engine's input directly.
    Ok("key back");
    Frames(3);
    EXPECT_FALSE(ads->CurrentShow()) << "the back key closes the ad";

    PermanentObjects::ShowLoading();
    Shot("loading");
    EXPECT_NE(Refusal("tap Settings").find("covered"), std::string::npos) << "the veil keeps taps off";
    PermanentObjects::HideLoading();
}
