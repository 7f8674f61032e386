// Scene changes by name, what each prepares first, the 10-gold rule of the map, and
// scenes this build does not have yet.
#include <functional>
#include <string>
#include <vector>

#include "game/shell/GameManagerScript.h"
#include "game/ui/DisplayText.h"
#include "game/ui/FrameFixture.h"

namespace {

// The spellings are the names scenes are loaded by, "challange" included, so they must match what
// SceneLoader asks for.
std::vector<std::string> AllScenes() {
    return {"intro", "main", "personal_challange", "castle_challange", "online_challange", "map",
            "friends", "leaderboard", "market", "settings"};
}

}  // namespace

class SceneLoaderTest : public FrameFixture {
protected:
    // Virtual so that a derived fixture can offer fewer scenes and keep the same recorders.
    std::vector<std::string> Scenes() const override { return AllScenes(); }
    // Keeps the handlers connected for the length of the test. As a member of the derived class it
    // is destroyed before the base's entered list, to which the handlers write.
    std::vector<engine::ScopedConnection> links;

    void SetUp() override {
        FrameFixture::SetUp();
        // The game state's part, recorded in one line with the scenes entered.
        auto& calls = SceneLoader::GameState();
        // The handlers record and do nothing else. Sharing one list with the scene changes is what
        // makes the order testable: "save" and "reset" have to appear ahead of "main".
        links.emplace_back(calls.SaveStatusToServer.Add([this] { entered.push_back("save"); }));
        links.emplace_back(calls.ResetStaticVariables.Add([this] { entered.push_back("reset"); }));
        links.emplace_back(calls.Get10GoldsFirstToCompleteChallenge.Add([this] { entered.push_back("10 golds"); }));
        links.emplace_back(calls.EnterMapVSRandom.Add([this] { entered.push_back("vs random"); }));
        links.emplace_back(calls.EnterOnlineVSFriend.Add(
            [this](const Tovaro::BaaS::player& p) { entered.push_back("vs friend " + p.DisplayName); }));
        links.emplace_back(calls.EnterOnlineVSStranger.Add(
            [this](const Tovaro::BaaS::player& p) { entered.push_back("vs stranger " + p.DisplayName); }));
    }
};

TEST_F(SceneLoaderTest, EveryOperationEntersItsSceneAfterPreparingWhatItNeeds) {
    Tovaro::BaaS::player friend_;
    friend_.DisplayName = "Salma";
    struct Case {
        std::function<void()> go;
        std::vector<std::string> expected;
    };
    // Each list ends with the scene's name, which is why its last entry is also compared with the
    // current scene. GoToMap appears here with its success path, so it relies on the fixture
    // starting with at least 10 gold.
    const std::vector<Case> cases = {
        {SceneLoader::GoToIntro, {"intro"}},
        {SceneLoader::GoToMainScene, {"save", "reset", "main"}},
        {SceneLoader::GoToPersonalChallange, {"personal_challange"}},
        {SceneLoader::GoToMarket, {"market"}},
        {SceneLoader::GoToSettings, {"settings"}},
        {SceneLoader::GoToFriendsScene, {"friends"}},
        {[&] { SceneLoader::GoToOnlineChallangeVSFriend(friend_); }, {"vs friend Salma", "online_challange"}},
        {[&] { SceneLoader::GoToOnlineChallangeVSStranger(friend_); }, {"vs stranger Salma", "online_challange"}},
        {SceneLoader::GoToOnlineChallange, {"online_challange"}},
        {SceneLoader::GoToMap, {"vs random", "map"}},
        {SceneLoader::GoToLeaderBoard, {"leaderboard"}},
    };
    for (const auto& c : cases) {
        // Cleared just before the call, so the list holds this operation's steps alone.
        entered.clear();
        c.go();
        Settle();
        EXPECT_EQ(entered, c.expected);
        EXPECT_EQ(Scene(), c.expected.back());
    }
}

TEST_F(SceneLoaderTest, TheMapNeedsTenGold) {
    struct Case {
        int gold;
        std::vector<std::string> expected;
        std::string scene;
    };
    // Nine is one short and ten is just enough, so the limit is inclusive. With too little gold
    // the request for gold is the one thing recorded: no opponent mode is prepared and the scene
    // stays.
    for (const Case& c : {Case{9, {"10 golds"}, "main"}, Case{0, {"10 golds"}, "main"},
                          Case{10, {"vs random", "map"}, "map"}}) {
        SCOPED_TRACE(c.gold);
        // Back to the main scene before each case, since a successful one leaves the player on the
        // map. The list is cleared after this load so that "main" is not counted as part of the
        // result.
        Engine().Scenes().LoadScene("main");
        Settle();
        entered.clear();
        gold->SetBalance(c.gold);
        SceneLoader::GoToMap();
        Settle();
        EXPECT_EQ(entered, c.expected);
        EXPECT_EQ(Scene(), c.scene);
    }
}

TEST_F(SceneLoaderTest, QuitLogsAndEndsTheRun) {
    SceneLoader::Quit();
    EXPECT_TRUE(Logged("Let us Quit"));
    // Quitting sets a request on the engine and does not end the process, so the test can go on
    // and read it.
    EXPECT_TRUE(Engine().QuitRequested());
}

class SceneLoaderEarlyBuildTest : public SceneLoaderTest {
protected:
    // The map and the friends' scene are left out, while the recorders from the parent fixture
    // stay connected.
    std::vector<std::string> Scenes() const override { return {"main", "market"}; }
};

TEST_F(SceneLoaderEarlyBuildTest, ASceneNotBuiltYetIsNotEnteredAndNothingIsPrepared) {
    Tovaro::BaaS::player friend_;
    for (const auto& go : std::vector<std::function<void()>>{
             SceneLoader::GoToFriendsScene, SceneLoader::GoToMap,
             [&] { SceneLoader::GoToOnlineChallangeVSFriend(friend_); }}) {
        entered.clear();
        // Emptied so that the last line belongs to this call. The assertion further down guards
        // back(), which is undefined on an empty vector.
        lines.clear();
        go();
        Settle();
        // An empty list shows that the scene is looked up before anything is prepared. Otherwise
        // GoToMap would have recorded "vs random" and left the game in a match mode without a
        // match.
        EXPECT_TRUE(entered.empty());
        EXPECT_EQ(Scene(), "main");
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines.back().find("is not part of this build"), std::string::npos) << lines.back();
    }
    SceneLoader::GoToMarket();
    Settle();
    EXPECT_EQ(Scene(), "market");
}

// With the real game state behind the navigation: the 10-gold dialog, and what a
// watched video pays.
class SceneLoaderWithGameStateTest : public FrameFixture {
protected:
    std::vector<std::string> Scenes() const override { return AllScenes(); }
    void SetUp() override {
        FrameFixture::SetUp();
        // The component sets its static instance while the frames settle, so it has to be created
        // and settled before a test navigates.
        Engine().CreateObject("GameManager").AddComponent<GameManagerScript>();
        Settle();
        ASSERT_TRUE(GameManagerScript::Instance);
    }
};

TEST_F(SceneLoaderWithGameStateTest, WithNineGoldTheMapOffersOnlyTheWayBackToTheMainScene) {
    // Starts from the market so that the dialog's way home is a visible change; from the main
    // scene the last check would pass without any navigation.
    Engine().Scenes().LoadScene("market");
    Settle();
    gold->SetBalance(9);
    SceneLoader::GoToMap();
    Settle();
    EXPECT_EQ(Scene(), "market");
    ASSERT_TRUE(Info().IsShown());
    EXPECT_EQ(Info().TitleText->Logical(), "رصيدك لا يكفي");
    Press(Info().Button.Get());
    Settle();
    EXPECT_FALSE(Info().IsShown());
    EXPECT_EQ(Scene(), "main");

    gold->SetBalance(10);
    SceneLoader::GoToMap();
    Settle();
    EXPECT_EQ(Scene(), "map");
    EXPECT_TRUE(GameManagerScript::IsOnlineModeVSRandom());
}

TEST_F(SceneLoaderWithGameStateTest, TwoWatchedVideosFromDifferentPlacesPayTheSameEach) {
    const int before = gold->GetBalance();
    for (const char* cause : {"free_golds", "market"}) {
        SCOPED_TRACE(cause);
        // Waited for in both rounds, because an ad that has been shown must be replaced by another
        // before the next can play.
        ASSERT_TRUE(Engine().RunUntil([] { return AdsManager::IsRewardedAdReady(); }, 20, 0.1));
        AdsManager::ShowRewardedAd(cause);
        // The extra half second carries the ad past its rewarded length before it is closed. The
        // frames after closing give the reward and its dialog time to arrive.
        Engine().RunFor(ads->Settings().rewardedSeconds + 0.5, 0.1);
        ads->CloseAd();
        Engine().RunFor(0.3, 0.1);
        ASSERT_TRUE(Info().IsShown());
        // The dialog breaks its body into lines, so the expected text goes through the same
        // function with the same width of 25.
        EXPECT_EQ(Info().BodyText->Logical(),
                  DisplayText::SplitIntoLines("تمت إضافة " + std::to_string(GameSettings::Get().VideoRewardGolds) +
                                                  " دنانير إلى رصيدك بنجاح", 25));
        // Closes the dialog so that the next round's IsShown check refers to a new one.
        Press(Info().Button.Get());
    }
    EXPECT_EQ(gold->GetBalance(), before + 2 * GameSettings::Get().VideoRewardGolds);
}

namespace {

// Two matches in one run: going home between them is all it takes for the second to
// find no trace of the first.
TEST_F(SceneLoaderWithGameStateTest, TwoMatchesInOneRunStartFromCleanState) {
    // Enough for the 10-gold rule, so the second match really reaches the map.
    gold->SetBalance(50);
    Tovaro::BaaS::player rival;
    rival.DisplayName = "سارة";
    SceneLoader::GoToOnlineChallangeVSFriend(rival);
    Settle();
    EXPECT_TRUE(GameManagerScript::IsOnlineModeVSFriend());
    ASSERT_TRUE(GameManagerScript::Session().OpponentFriend);
    EXPECT_EQ(GameManagerScript::Session().OpponentFriend->DisplayName, "سارة");

    // This step does the cleaning: going home raises the reset, which clears mode and opponent.
    // GoToMap then sets its own mode on a clean session.
    SceneLoader::GoToMainScene();
    Settle();
    SceneLoader::GoToMap();
    Settle();
    EXPECT_TRUE(GameManagerScript::IsOnlineModeVSRandom());
    EXPECT_FALSE(GameManagerScript::IsOnlineModeVSFriend());
    EXPECT_FALSE(GameManagerScript::Session().OpponentFriend) << "the first match's opponent is gone";
}

// A new engine is a new run: the session of the last one went with its engine.
TEST(GameSessionTest, EachEngineStartsARunOfItsOwn) {
    {
        engine::Engine first{enginetest::ManualOptions()};
        // The reference is valid only as long as the first engine, so it is not used outside this
        // block.
        GameSession& session = GameSession::Of(first);
        EXPECT_EQ(GameSession::Current(), &session);
        // These three values are moved away from their defaults, so a session carried over to the
        // second engine would fail the checks below.
        session.onlineMode = OnlineMode::VSStranger;
        session.OpponentFriend = Tovaro::BaaS::player{};
        session.CheckForGameReplayRequestCounter = 3;
    }
    engine::Engine second{enginetest::ManualOptions()};
    const GameSession& fresh = GameSession::Of(second);
    EXPECT_EQ(fresh.onlineMode, OnlineMode::None);
    EXPECT_FALSE(fresh.OpponentFriend);
    EXPECT_EQ(fresh.CheckForGameReplayRequestCounter, 0);
    EXPECT_TRUE(fresh.CheckForGameReplayAnyWay);
}

}  // namespace
