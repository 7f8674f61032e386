// The multiplayer client and a raw peer in rooms of the real backend: joining, remote
// calls both ways, a peer that falls silent, the backend dropping the client, and a
// token from outside the room.
#include "support/Subscriptions.h"
#include "RoomsFixture.h"

namespace networktest {
namespace {

std::vector<std::string> Kinds(const RPCCheckResult& r) {
    std::vector<std::string> out;
    for (const auto& item : r.RPCs) out.push_back(item.Type);
    return out;
}

class Rooms : public RoomsFixture {
protected:
    testutil::Subscriptions subs;
    void SetUp() override {
        RoomsFixture::SetUp();
        LoginClient("client");
        peer = NewPeer("peer");
    }
    Peer peer;
};

TEST_F(Rooms, JoiningAWaitingPeerRaisesOpponentJoinedOnceForThePeer) {
    ASSERT_FALSE(peer.Join().isError);
    std::vector<int32_t> joined;
    subs += RPCHandler::OnOpponentJoined.Add([&](const Player& p) { joined.push_back(p.Id); });

    auto reply = JoinClient();
    ASSERT_TRUE(reply && !reply->isError) << reply->ErrorDescription;
    ASSERT_EQ(reply->Players.size(), 2u);  // the peer and the client itself
    EXPECT_EQ(joined, std::vector<int32_t>{peer.id});
    EXPECT_TRUE(Game::connected());
    ASSERT_TRUE(Game::room());
    EXPECT_EQ(Game::room()->Token, peer.room);
    EXPECT_FALSE(Game::player().isMasterClient);

    // The peer hears of the client as the backend lists it; polling then brings nothing new.
    auto seen = peer.Check();
    ASSERT_EQ(Kinds(seen), std::vector<std::string>{"player.joined"});
    EXPECT_NE(seen.RPCs[0].Value.find("\"Id\":" + std::to_string(Game::player().Id)), std::string::npos);
    Pump([] { return false; }, 3);
    EXPECT_EQ(joined.size(), 1u);
}

TEST_F(Rooms, CallsToAllAndOthersArriveOnceAndInOrder) {
    std::vector<std::string> got;
    RPCHandler::Register<>("start_race", std::function<void()>([&] { got.push_back("start_race"); }));
    RPCHandler::Register<std::string>("emo_icon", std::function<void(std::string)>([&](std::string icon) {
                                          got.push_back("emo_icon " + icon);
                                      }));
    RPCHandler::Register<int32_t, int32_t, int32_t>(
        "p_status", std::function<void(int32_t, int32_t, int32_t)>([&](int32_t q, int32_t c, int32_t w) {
            got.push_back("p_status " + std::to_string(q) + "," + std::to_string(c) + "," + std::to_string(w));
        }));
    ASSERT_TRUE(JoinClient().has_value());
    int32_t opponent = 0;
    subs += RPCHandler::OnOpponentJoined.Add([&](const Player& p) { opponent = p.Id; });
    ASSERT_FALSE(peer.Join().isError);
    ASSERT_TRUE(Pump([&] { return opponent == peer.id; }));
    EXPECT_TRUE(Game::player().isMasterClient);

    // The master starts the race for all; it comes back to the master too.
    RPCHandler::ManualRPC("start_race", "All");
    Settle();
    RPCHandler::ManualRPC("q_ids", "Others", {std::string("4,8,15")});
    Settle();
    ASSERT_FALSE(peer.Send("p_status", "Others", {3, 2, -1}).isError);
    ASSERT_FALSE(peer.Send("emo_icon", "Others", {std::string("Wink")}).isError);
    ASSERT_FALSE(peer.Send("emo_icon", "All", {std::string("Cry")}).isError);
    ASSERT_TRUE(Pump([&] { return got.size() >= 4; }));
    Pump([] { return false; }, 2.5);  // anything doubled would show by now
    EXPECT_EQ(got, (std::vector<std::string>{"start_race", "p_status 3,2,-1", "emo_icon Wink", "emo_icon Cry"}));

    auto atPeer = peer.Check();
    ASSERT_EQ(atPeer.RPCs.size(), 3u);  // start_race, q_ids, and its own "All" call
    EXPECT_EQ(atPeer.RPCs[0].Value, R"({"psv":[],"pst":[],"m":"start_race"})");
    EXPECT_EQ(atPeer.RPCs[1].Value, R"({"psv":["4,8,15"],"pst":["System.String"],"m":"q_ids"})");
    EXPECT_EQ(atPeer.RPCs[2].Value, R"({"psv":["Cry"],"pst":["System.String"],"m":"emo_icon"})");
}

TEST_F(Rooms, ACheckActsOnItsItemsInOrderAfterSchedulingTheNextCheck) {
    ASSERT_TRUE(JoinClient().has_value());
    std::vector<std::string> seen;
    subs += RPCHandler::OnOpponentJoined.Add([&](const Player&) { seen.push_back("joined"); });
    RPCHandler::Register<>("start_race", std::function<void()>([&] {
        // The transfer delivering this reply and the next turn of the loop.
        seen.push_back("start_race, room of " + std::to_string(Game::room()->Players.size()) + ", tasks " +
                       std::to_string(Tovaro::TovaroManager::Instance()->TaskCount()));
    }));
    Settle();
    ASSERT_FALSE(peer.Join().isError);
    ASSERT_FALSE(peer.Send("start_race", "All").isError);
    ASSERT_TRUE(Pump([&] { return seen.size() >= 2; }));
    EXPECT_EQ(seen, (std::vector<std::string>{"joined", "start_race, room of 2, tasks 2"}));
}

TEST_F(Rooms, APeerThatStopsPollingIsReportedGoneWithinTheTimeout) {
    ASSERT_FALSE(peer.Join().isError);
    ASSERT_TRUE(JoinClient().has_value());
    std::vector<std::optional<Player>> gone;
    subs += RPCHandler::OnOpponentDissconnected.Add([&](const std::optional<Player>& p) { gone.push_back(p); });

    // The client polls on; the peer never checks again.
    ASSERT_TRUE(Pump([&] { return !gone.empty(); }, 13));
    ASSERT_TRUE(gone[0].has_value());
    EXPECT_EQ(gone[0]->Id, peer.id);
    EXPECT_EQ(Game::room()->Players.size(), 1u);
    EXPECT_TRUE(Game::connected());  // the client itself stays in its room

    // The peer comes back too late: it is told that it is out, once, then refused.
    auto late = peer.Check();
    ASSERT_EQ(late.RPCs.size(), 1u);
    EXPECT_EQ(late.RPCs[0].Type, "player.disconnected");
    EXPECT_EQ(late.RPCs[0].Value, std::to_string(peer.id));
    EXPECT_EQ(peer.Check().Error, Error::WrongDataPassed);
}

TEST_F(Rooms, TheBackendDroppingTheClientEndsItsConnectionWithoutADisconnectPost) {
    auto disconnects = CountPosts("network/rpc/disconnect.php");
    ASSERT_FALSE(peer.Join().isError);
    ASSERT_TRUE(JoinClient().has_value());
    std::vector<std::optional<Player>> dropped;
    subs += RPCHandler::OnPlayerDissconnected.Add([&](const std::optional<Player>& p) { dropped.push_back(p); });
    Pump([] { return false; }, 1.5);  // the client has checked at least once
    Settle();

    // The backend's time moves on while the client's frames stand still; the peer keeps
    // checking, so only the client falls silent.
    for (int i = 0; i < 11; ++i) {
        serverMs += 1000;
        ASSERT_FALSE(peer.Check().isError);
    }
    ASSERT_TRUE(Pump([&] { return !dropped.empty(); }, 3));
    EXPECT_FALSE(Game::connected());
    EXPECT_FALSE(Game::room().has_value());
    ASSERT_TRUE(dropped[0].has_value());
    EXPECT_EQ(dropped[0]->Id, Game::player().Id);

    // Polling ends with the connection, and nothing was posted to leave.
    Settle();
    Pump([] { return false; }, 3);
    EXPECT_EQ(platform::HttpClient::Default().Running(), 0u);
    EXPECT_EQ(disconnects->calls, 0);
}

TEST_F(Rooms, ATokenOutsideTheRoomIsRefusedAndReachesNobody) {
    ASSERT_FALSE(peer.Join().isError);
    ASSERT_TRUE(JoinClient().has_value());
    int calls = 0;
    RPCHandler::Register<>("start_race", std::function<void()>([&] { ++calls; }));
    Peer outsider = NewPeer("outsider");
    ASSERT_FALSE(outsider.Join(std::string("elsewhere")).isError);

    auto check = outsider.Check(Game::room()->Token);
    EXPECT_TRUE(check.isError);
    EXPECT_EQ(check.ErrorType, "wrong");
    EXPECT_EQ(check.ErrorParameter, "Room");
    EXPECT_EQ(check.Error, Error::WrongDataPassed);
    EXPECT_TRUE(outsider.Send("start_race", "All", {}, Game::room()->Token).isError);

    Pump([] { return false; }, 2.5);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Kinds(peer.Check()), std::vector<std::string>{"player.joined"});
}

TEST_F(Rooms, LeavingPostsTheDisconnectAndThePeerHearsOfIt) {
    auto disconnects = CountPosts("network/rpc/disconnect.php");
    ASSERT_FALSE(peer.Join().isError);
    ASSERT_TRUE(JoinClient().has_value());
    peer.Check();
    Game::room()->leave();
    EXPECT_FALSE(Game::connected());
    // The disconnect post may still be on its way when the first settle returns.
    auto seen = peer.Check();
    for (int i = 0; i < 50 && seen.RPCs.empty(); ++i) {
        Settle();
        seen = peer.Check();
    }
    ASSERT_EQ(Kinds(seen), std::vector<std::string>{"player.disconnected"});
    EXPECT_EQ(seen.RPCs[0].Value, std::to_string(Game::player().Id));
    EXPECT_EQ(disconnects->calls, 1);
}

TEST_F(Rooms, ARefusedCallIsSentOnceMoreBeforeTheCallsMadeAfterIt) {
    ASSERT_FALSE(peer.Join().isError);
    ASSERT_TRUE(JoinClient().has_value());
    peer.Check();
    const std::string realToken = Game::room()->Token;
    Game::room()->Token = "not-the-room";  // the backend refuses the call while this holds

    RPCHandler::ManualRPC("emo_icon", "Others", {std::string("Kiss")});
    RPCHandler::ManualRPC("emo_icon", "Others", {std::string("Wink")});
    Settle();  // the first try of "Kiss" is refused; "Wink" waits behind it
    EXPECT_EQ(RPCHandler::PendingCalls(), 2u);
    EXPECT_TRUE(peer.Check().RPCs.empty());

    Game::room()->Token = realToken;
    ASSERT_TRUE(Pump([] { return RPCHandler::PendingCalls() == 0; }, 3));
    Settle();
    auto atPeer = peer.Check();
    ASSERT_EQ(atPeer.RPCs.size(), 2u) << "each delivered once, in the order made";
    EXPECT_EQ(atPeer.RPCs[0].Value, R"({"psv":["Kiss"],"pst":["System.String"],"m":"emo_icon"})");
    EXPECT_EQ(atPeer.RPCs[1].Value, R"({"psv":["Wink"],"pst":["System.String"],"m":"emo_icon"})");
    Pump([] { return false; }, 1.5);
    EXPECT_TRUE(peer.Check().RPCs.empty());
}

TEST_F(Rooms, ACallTheBackendKeepsRefusingIsGivenUpAndTheNextOneGoes) {
    ASSERT_FALSE(peer.Join().isError);
    ASSERT_TRUE(JoinClient().has_value());
    peer.Check();
    const std::string realToken = Game::room()->Token;
    Game::room()->Token = "not-the-room";
    RPCHandler::ManualRPC("emo_icon", "Others", {std::string("Kiss")});
    ASSERT_TRUE(Pump([] { return RPCHandler::PendingCalls() == 0; }, 3)) << "refused for good: dropped";
    Settle();

    Game::room()->Token = realToken;
    RPCHandler::ManualRPC("emo_icon", "Others", {std::string("Wink")});
    ASSERT_TRUE(Pump([] { return RPCHandler::PendingCalls() == 0; }, 3));
    Pump([] { return false; }, 1.5);  // a late try of the first would have arrived by now
    Settle();
    auto atPeer = peer.Check();
    ASSERT_EQ(atPeer.RPCs.size(), 1u);
    EXPECT_EQ(atPeer.RPCs[0].Value, R"({"psv":["Wink"],"pst":["System.String"],"m":"emo_icon"})");
}

TEST_F(Rooms, ACallLostOnTheWayIsTriedAFewTimesThenGivenUp) {
    ASSERT_TRUE(JoinClient().has_value());
    Settle();
    backend.Stop();
    RPCHandler::ManualRPC("emo_icon", "Others", {std::string("Kiss")});
    Pump([] { return false; }, 0.5 * RPCHandler::TransportResends - 0.25);
    EXPECT_EQ(RPCHandler::PendingCalls(), 1u) << "still trying";
    ASSERT_TRUE(Pump([] { return RPCHandler::PendingCalls() == 0; }, 3));
}

TEST_F(Rooms, ARoomLeftWithCallsWaitingSendsThemNowhere) {
    ASSERT_FALSE(peer.Join().isError);
    ASSERT_TRUE(JoinClient().has_value());
    peer.Check();
    Game::room()->Token = "not-the-room";
    RPCHandler::ManualRPC("emo_icon", "Others", {std::string("Kiss")});
    RPCHandler::ManualRPC("emo_icon", "Others", {std::string("Wink")});
    Settle();
    Game::room()->leave();
    EXPECT_EQ(RPCHandler::PendingCalls(), 0u);
    Pump([] { return false; }, 1.5);
    Settle();
    EXPECT_EQ(platform::HttpClient::Default().Running(), 0u);
}

// One polling loop per join, whether the new join follows a leave, a drop by the
// backend, or comes while a room is still held; a check that was under way when the
// room changed acts on nothing.
TEST_F(Rooms, JoiningAgainKeepsOnePollingLoop) {
    auto loops = [&] {
        Settle();
        // The loop waiting for its next second; transfers have all finished.
        return Tovaro::TovaroManager::Instance()->TaskCount();
    };
    int joinedEvents = 0;
    subs += RPCHandler::OnOpponentJoined.Add([&](const Player&) { ++joinedEvents; });
    ASSERT_TRUE(JoinClient().has_value());
    EXPECT_EQ(loops(), 1u);

    // Leave with a check under way, and join at once.
    Step(1.0);
    engine.Step(0);  // the check's transfer is started
    Game::room()->leave();
    ASSERT_TRUE(JoinClient().has_value());
    Pump([] { return false; }, 2.5);
    EXPECT_EQ(loops(), 1u);

    // Join again while the room is still held.
    ASSERT_TRUE(JoinClient(std::string("another")).has_value());
    Pump([] { return false; }, 2.5);
    EXPECT_EQ(loops(), 1u);

    // Dropped by the backend (the local player's own disconnect event), then back.
    RPCHandler::PlayerDisconnected(Game::player().Id);
    EXPECT_FALSE(Game::connected());
    ASSERT_TRUE(JoinClient().has_value());
    Pump([] { return false; }, 2.5);
    EXPECT_EQ(loops(), 1u);
    EXPECT_EQ(joinedEvents, 0);
}

TEST_F(Rooms, ASlowCheckIsLoggedAndFailedChecksNeverStopThePolling) {
    ASSERT_TRUE(JoinClient().has_value());
    Settle();
    auto count = [&](const std::string& prefix) {
        return std::count_if(warnings.begin(), warnings.end(),
                             [&](const std::string& w) { return w.starts_with(prefix); });
    };
    // The check goes out when its second is up; two seconds pass before its reply is read.
    Step(1.0);
    Step(2.0);
    Settle();
    ASSERT_EQ(count("RPCCheck.timeSpent "), 1);
    EXPECT_TRUE(std::find(warnings.begin(), warnings.end(), "RPCCheck.timeSpent 2") != warnings.end());
    Pump([] { return false; }, 2.5);
    EXPECT_EQ(count("RPCCheck.timeSpent "), 1) << "quick checks log nothing";

    // With the backend gone every check fails, and the loop still goes on.
    backend.Stop();
    ASSERT_TRUE(Pump([&] { return count("checkForRPCS.Error=InternetConnection") >= 3; }, 5));
    EXPECT_TRUE(Game::connected());
    EXPECT_EQ(count("checkForRPCS.Error="), count("checkForRPCS.Error=InternetConnection"));
}

}  // namespace
}  // namespace networktest
