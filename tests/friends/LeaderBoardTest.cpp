// The leaderboard scene over 1,000 players at the reference backend: pages fetched in
// order as the player scrolls, only the rows in sight drawn, errors retried, and the
// player's own rank.
#include "FriendsFixture.h"

#include "engine/ui/RecyclingList.h"
#include "game/friends/LeaderBoard.h"
#include "game/friends/LeaderBoardDataManager.h"
#include "game/friends/LeaderBoardRowItem.h"
#include "game/map/MapProgress.h"
#include "network/Game.h"

namespace {

// The records are 3, 6, 9 and so on up to 3000, all different, so these players have one definite
// order on the board.
constexpr int kPlayers = 1000;

// The thousand accounts are made once for the suite and then only read, so the tests can share
// them. A test opens the scene, waits for the first page and then moves the list's view; coming
// near the end makes the board ask for the next page, whose rows the data manager appends.
class LeaderBoardTest : public FriendsFixture {
protected:
    // The base set-up comes first, because NewPlayer needs the running backend.
    static void SetUpTestSuite() {
        FriendsFixture::SetUpTestSuite();
        for (int i = 1; i <= kPlayers; ++i) NewPlayer("board-" + std::to_string(i), "", i * 3);
    }

    LeaderBoard& Board() { return *Engine().Scenes().FindComponent<LeaderBoard>(); }
    LeaderBoardDataManager& Data() { return *LeaderBoardDataManager::Instance(); }
    engine::ui::RecyclingList& List() { return *Board().ListView; }
    void Open() {
        Enter(SceneLoader::LeaderBoard);
        ASSERT_EQ(Scene(), SceneLoader::LeaderBoard);
    }
    // The rows received so far are the board from the top, each once, in order.
    void ExpectRowsInOrder() {
        // A page added twice or out of turn shows up at its first row: if page 1 came again, the
        // row after the first page would have Order 1 instead of PageSize + 1.
        for (int i = 0; i < Data().TotalDataCount(); ++i)
            ASSERT_EQ(Data().GetItemDataByIndex(i)->Order, i + 1) << "row " << i;
    }
    // A little over a second later the player drags on down to the end of the list.
    void ScrollToEnd() {
        // Approaches to the end within a second count as one, so the wait has to be longer than
        // that for a new request to go out.
        Run(1.1);
        // Position 0 is the end of the list. Moving to the middle first makes the next line a
        // fresh approach, even if the view was at the end already.
        List().View()->SetNormalizedPosition(0.5f);
        List().View()->SetNormalizedPosition(0);
    }
};

TEST_F(LeaderBoardTest, ScrollingThroughAThousandPlayersFetchesPagesInOrderAndDrawsOnlyVisibleRows) {
    Open();
    ASSERT_TRUE(Pump([&] { return Data().TotalDataCount() == LeaderBoard::PageSize; }));
    EXPECT_FALSE(Veiled());
    // Page is the next page to ask for, not the last one received.
    EXPECT_EQ(Board().Page, 2);
    const auto* top = Data().GetItemDataByIndex(0);
    EXPECT_EQ(top->PersonalScore, 3 * kPlayers) << "the best record first";

    const auto viewport = List().Owner().GetComponent<engine::ui::RectTransform>()->ScreenRect();

    int pagesAsked = 1;
    // The guard ends the loop if the rows stop growing in number; the count is then checked after
    // it.
    for (int guard = 0; guard < 200 && Data().TotalDataCount() < kPlayers; ++guard) {
        const int before = Data().TotalDataCount();
        ScrollToEnd();
        // Waiting for each page before scrolling on keeps one request to one turn of the loop,
        // which pagesAsked relies on.
        ASSERT_TRUE(Pump([&] { return Data().TotalDataCount() > before; }, 200, 0.02)) << "at " << before;
        ++pagesAsked;
        // Only the rows in sight have widgets, and each shows the row at its place.
        EXPECT_LE(List().RowWidgetCount(), 20);
        for (int i = List().FirstShownIndex(); i <= List().LastShownIndex(); ++i) {
            auto* row = List().ShownItem(i);
            ASSERT_TRUE(row) << i;
            const auto r = row->GetComponent<engine::ui::RectTransform>()->ScreenRect();
            // Together these two checks say that the row overlaps the viewport at least in part;
            // rows cut by an edge count as in sight.
            EXPECT_LT(r.y, viewport.y + viewport.h);
            EXPECT_GT(r.y + r.h, viewport.y);
            EXPECT_EQ(row->GetComponent<LeaderBoardRowItem>()->OrderText->Logical(), std::to_string(i + 1));
        }
    }
    ASSERT_GE(Data().TotalDataCount(), kPlayers);
    ExpectRowsInOrder();

    // Rounded up, so a last page that is not full counts too: were a page 50 rows, 1,001 rows
    // would take 1050 / 50 = 21 pages.
    EXPECT_EQ(pagesAsked, (Data().TotalDataCount() + LeaderBoard::PageSize - 1) / LeaderBoard::PageSize);
    EXPECT_LE(List().ShownItemCount(), 10);
    EXPECT_LE(List().RowWidgetCount(), 10) << "a dozen widgets for a thousand rows";

    // Past the end: an empty page changes nothing but the page to ask for.
    const int rows = Data().TotalDataCount();
    const int page = Board().Page;
    ScrollToEnd();
    Run(0.5);
    EXPECT_EQ(Board().Page, page + 1);
    EXPECT_EQ(Data().TotalDataCount(), rows);
}

TEST_F(LeaderBoardTest, ScrollingBackAndForthNearTheEndWithinASecondAsksOnce) {
    Open();
    ASSERT_TRUE(Pump([&] { return Data().TotalDataCount() == LeaderBoard::PageSize; }));
    // Lets the one-second pause after the first page run out, so the first approach below is free
    // to ask.
    Run(1.1);
    List().View()->SetNormalizedPosition(0);
    List().View()->SetNormalizedPosition(0.05f);
    List().View()->SetNormalizedPosition(0);
    // Half a second later is still inside the same second, so the second group of moves must not
    // ask again.
    Run(0.5, 0.05);
    List().View()->SetNormalizedPosition(0.02f);
    List().View()->SetNormalizedPosition(0);
    ASSERT_TRUE(Pump([&] { return Data().TotalDataCount() == 2 * LeaderBoard::PageSize; }, 200, 0.02));
    Run(0.3, 0.05);
    // Page 1 and one more were asked for, so 3 is next; a second request would have made it 4.
    EXPECT_EQ(Board().Page, 3) << "one request for the one approach to the end";
    ExpectRowsInOrder();
}

TEST_F(LeaderBoardTest, WithDeveloperKeysReleasingLeftShiftFetchesTheNextPage) {
    MapProgress::Of(Engine()).DeveloperKeys = true;
    Open();
    ASSERT_TRUE(Pump([&] { return Data().TotalDataCount() == LeaderBoard::PageSize; }));
    // The key is pressed and let go without a frame in between; the release is what asks for the
    // page, with no scrolling at all.
    Engine().GetInput().FeedKey({engine::Key::LeftShift, true, {}});
    Engine().GetInput().FeedKey({engine::Key::LeftShift, false, {}});
    ASSERT_TRUE(Pump([&] { return Data().TotalDataCount() == 2 * LeaderBoard::PageSize; }, 200, 0.02));
    ExpectRowsInOrder();
}

TEST_F(LeaderBoardTest, ARowWidgetShownForAnotherPlayerLoadsIntoAFreshPicture) {
    Open();
    ASSERT_TRUE(Pump([&] { return Data().TotalDataCount() == LeaderBoard::PageSize; }));
    // A widget made outside the rows on show, so the list does not redraw it during the test.
    auto& item = *List().NewListItem().GetComponent<LeaderBoardRowItem>();
    Tovaro::BaaS::LeaderBoardDataRow row = *Data().GetItemDataByIndex(0);
    row.Player.Avatar = "http://127.0.0.1:1/first.png";  // a download that never ends well
    item.Draw(row);
    // A handle turns false when its object is destroyed, which a plain pointer could not tell.
    const engine::Handle<engine::ui::Image> first = item.Image;
    item.Draw(row);
    EXPECT_EQ(item.Image.Get(), first.Get()) << "the same player keeps the picture";
    row.Player.Avatar = "http://127.0.0.1:1/second.png";
    item.Draw(row);
    // The old picture is gone after the next step, so the handle is looked at only then.
    Engine().Step(0);
    EXPECT_FALSE(first) << "the first player's picture, and its download, are gone";
    ASSERT_TRUE(item.Image);
    EXPECT_EQ(item.Image->Owner().Parent()->Name(), "AvatarFace") << "under the round frame";
}

TEST_F(LeaderBoardTest, ShowingThePanelAgainShowsEachRowOnce) {
    Open();
    Board().ShowPanel();  // again, before the first page came
    // "At least" on purpose: if both calls had added their rows, the wait would still end and the
    // exact count below would catch it.
    ASSERT_TRUE(Pump([&] { return Data().TotalDataCount() >= LeaderBoard::PageSize; }));
    // Gives a second reply time to arrive before the rows are counted.
    Run(1);
    EXPECT_EQ(Data().TotalDataCount(), LeaderBoard::PageSize);
    ExpectRowsInOrder();
}

TEST_F(LeaderBoardTest, AConnectionErrorIsRetriedUnderTheVeilAndTheFourthClosesThePanel) {
    // Set before the scene opens, so the very first request fails already.
    ASSERT_TRUE(Tovaro::BaaS::API::SetBaseURL("http://127.0.0.1:1/api/"));  // nobody listens there
    Tovaro::Social::testing::LogLines errors(platform::LogLevel::Error);
    Open();
    ASSERT_TRUE(Pump([&] { return Board().Retry == 1; }, 200, 0.01));
    EXPECT_TRUE(Veiled());
    EXPECT_TRUE(errors.Has("Error InternetConnection"));
    // 2.8 s is just short of the 3 s pause, so the count must not have moved.
    Run(2.8, 0.1);
    EXPECT_EQ(Board().Retry, 1) << "the retry waits 3 s";
    ASSERT_TRUE(Pump([&] { return Board().Retry == 2; }, 200, 0.01));
    EXPECT_TRUE(Veiled());
    ASSERT_TRUE(Pump([&] { return Scene() == SceneLoader::Main; }, 400, 0.05));
    EXPECT_FALSE(Veiled());
    // Four logged errors are the first request and three retries; the fourth failure closes the
    // panel instead of starting another wait.
    EXPECT_EQ(std::count_if(errors.lines.begin(), errors.lines.end(),
                            [](const std::string& l) { return l.find("Error InternetConnection") != l.npos; }),
              4);
}

TEST_F(LeaderBoardTest, ARetriedFirstPageSaysSoOnTheVeilUntilItComes) {
    ASSERT_TRUE(Tovaro::BaaS::API::SetBaseURL("http://127.0.0.1:1/api/"));
    Open();
    ASSERT_TRUE(Pump([&] { return Board().Retry == 1; }, 200, 0.01));
    const auto& note = *PermanentObjects::Instance->LoadingNote;
    EXPECT_TRUE(Veiled());
    EXPECT_EQ(note.Logical(), PermanentObjects::RetryingCaption);
    // The base address is put right while the retry is pending, so that retry reaches the backend
    // and brings the first page.
    ASSERT_TRUE(backend.PointClient());  // the line is back
    ASSERT_TRUE(Pump([&] { return Data().TotalDataCount() == LeaderBoard::PageSize; }, 400, 0.05));
    EXPECT_FALSE(Veiled());
    EXPECT_EQ(note.Logical(), PermanentObjects::LoadingCaption);
}

TEST_F(LeaderBoardTest, ThePlayersOwnRankIsShownOnceTheyAreLoggedIn) {
    // The player data is static and may hold values from earlier, so it is cleared to get the "-"
    // of a player not logged in.
    NetworkHandler::Game::player() = {};
    Open();
    EXPECT_EQ(TextOf("YourRankText"), "-");
    NetworkHandler::Game::player().Id = 5;
    NetworkHandler::Game::player().Rank = 417;
    // The login event is raised by hand after the rank is set, since the label is filled from the
    // player data at that moment.
    GameManagerScript::Instance->OnPlayerLogin.Invoke();
    EXPECT_EQ(TextOf("YourRankText"), "417");
    // Going home and back opens the scene anew, and the rank must now show without another login
    // event.
    Enter(SceneLoader::Main);
    Open();  // known from the start this time
    EXPECT_EQ(TextOf("YourRankText"), "417");
}

TEST_F(LeaderBoardTest, TheCloseButtonAndTheBackKeyGoHome) {
    Open();
    ASSERT_TRUE(Pump([&] { return Data().TotalDataCount() == LeaderBoard::PageSize; }));
    Press("HidePanel");
    Engine().Step(0);
    EXPECT_EQ(Scene(), SceneLoader::Main);
    // The board is opened a second time so that the back key is tried from the scene itself.
    Open();
    Back();
    Engine().Step(0);
    EXPECT_EQ(Scene(), SceneLoader::Main);
}

}  // namespace
