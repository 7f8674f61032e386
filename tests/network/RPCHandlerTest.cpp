// What the multiplayer client does on its own: packing and dispatching calls, sending
// while idle, a disconnect naming nobody, and the delayed leave.
#include "support/Subscriptions.h"
#include "RoomsFixture.h"

namespace networktest {
namespace {

using NetworkHandler::PackArguments;
using NetworkHandler::RPCArgument;

// Exercises the client's call layer and room state directly, writing the player, the connected
// flag and the room by hand instead of logging in and joining. Incoming calls go through Dispatch
// to handlers that must be registered first, and refused work shows up as lines in the fixture's
// warnings. Game and RPCHandler are reached through static calls, but their state belongs to the
// current engine, so each test starts clean. Time moves only when a test steps it.
class Client : public RoomsFixture {};

TEST_F(Client, ArgumentsPackAsTypeNamesAndTexts) {
    EXPECT_EQ(PackArguments({}).ToJson(), R"({"Types":[],"Values":[]})");
    // Types and Values run in parallel, with numbers written as decimal text. The smallest int32
    // is written as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied.
    const std::vector<RPCArgument> args{7, std::string("سلام, \"x\""), -2147483647 - 1};
    EXPECT_EQ(PackArguments(args).ToJson(),
              R"({"Types":["System.Int32","System.String","System.Int32"],"Values":["7","سلام, \"x\"","-2147483648"]})");
}

TEST_F(Client, DispatchCallsTheNamedHandlerOrSkipsTheCallWithAWarning) {
    std::vector<std::string> got;
    // The handler's parameter types are part of the match: a call reaches it only if its type list
    // names the same types in the same order.
    RPCHandler::Register<int32_t, std::string>("pair", std::function<void(int32_t, std::string)>(
                                                           [&](int32_t n, std::string s) {
                                                               got.push_back(std::to_string(n) + s);
                                                           }));
    // The values arrive as text and are converted before the call, so "12" reaches the handler as
    // the number 12.
    EXPECT_TRUE(RPCHandler::Dispatch(R"({"psv":["12","ab"],"pst":["System.Int32","System.String"],"m":"pair"})"));
    EXPECT_EQ(got, std::vector<std::string>{"12ab"});

    const char* skipped[] = {
        R"({"psv":[],"pst":[],"m":"nobody"})",                                                // no such handler
        R"({"psv":["12x","ab"],"pst":["System.Int32","System.String"],"m":"pair"})",          // not a number
        R"({"psv":["99999999999","ab"],"pst":["System.Int32","System.String"],"m":"pair"})",  // out of range
        R"({"psv":["1.5","ab"],"pst":["System.Double","System.String"],"m":"pair"})",         // unknown type
        R"({"psv":["1"],"pst":["System.Int32","System.String"],"m":"pair"})",                 // lists differ
        R"({"psv":["1"],"pst":["System.Int32"],"m":"pair"})",                                 // too few values
        R"({"psv":["ab","12"],"pst":["System.String","System.Int32"],"m":"pair"})",           // types swapped
        R"({"psv":"12","pst":[],"m":"pair"})",                                                // wrong shape
        "not json",
    };
    for (const char* value : skipped) {
        // Cleared for each input, so the count below belongs to this call alone.
        warnings.clear();
        EXPECT_FALSE(RPCHandler::Dispatch(value)) << value;
        EXPECT_EQ(warnings.size(), 1u) << value;
    }
    // Still only the valid call: none of the skipped ones reached the handler, not even with part
    // of its arguments.
    EXPECT_EQ(got.size(), 1u);
}

TEST_F(Client, SendingWhileIdlePostsNothing) {
    // The fixture starts a backend but joins no room, so the call has to end at the warning.
    RPCHandler::ManualRPC("emo_icon", "Others", {std::string("Wink")});
    EXPECT_EQ(warnings, std::vector<std::string>{"Cannot send RPCs if not connected"});
    EXPECT_EQ(platform::HttpClient::Default().Running(), 0u);
}

TEST_F(Client, ADisconnectOfAnIdNobodyHasRaisesOpponentDisconnectedWithNoPlayer) {
    testutil::Subscriptions subs;
    // The local id must differ from the ids dropped below, because a disconnect naming the local
    // player ends the connection instead of reporting an opponent.
    Game::player().Id = 1;
    Game::connected() = true;
    Game::room().emplace(2, "r", "token", true);
    Game::room()->AddPlayer(Player{1, 1, "me", "", 0, true});
    Game::room()->AddPlayer(Player{2, 2, "other", "", 0, false});
    std::vector<std::optional<Player>> gone;
    subs += RPCHandler::OnOpponentDissconnected.Add([&](const std::optional<Player>& p) { gone.push_back(p); });

    // 77 matches neither player. Listeners are still told, with an empty optional, so they must
    // check it before reading the player; the room keeps both players.
    RPCHandler::PlayerDisconnected(77);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_FALSE(gone[0].has_value());
    EXPECT_EQ(Game::room()->Players.size(), 2u);
    EXPECT_TRUE(Game::connected());

    RPCHandler::PlayerDisconnected(2);
    ASSERT_EQ(gone.size(), 2u);
    EXPECT_EQ(gone[1]->DisplayName, "other");

    Game::Initialize();
    RPCHandler::PlayerDisconnected(1);  // no room: nothing to do
    EXPECT_EQ(gone.size(), 2u);
}

TEST_F(Client, ASecondDelayedLeaveWhileOneIsPendingChangesNothing) {
    // The counter has to be in place before the leave posts anything.
    auto disconnects = CountPosts("network/rpc/disconnect.php");
    Game::connected() = true;
    Game::room().emplace(2, "r", "token", true);
    Game::room()->leaveAfterWhile(2);
    // If this shorter delay replaced the pending one, the client would already be out after 0.5 s.
    Game::room()->leaveAfterWhile(0.5f);

    for (int i = 0; i < 35; ++i) Step(0.05);  // 1.75 s: the first one is still waiting
    EXPECT_TRUE(Game::connected());
    ASSERT_TRUE(Game::room());
    EXPECT_TRUE(Game::room()->HasPendingLeave());
    // Ten more frames make 2.25 s, past the 2 s of the first leave, with room for rounding in the
    // summed steps.
    for (int i = 0; i < 10; ++i) Step(0.05);
    EXPECT_FALSE(Game::connected());
    EXPECT_FALSE(Game::room());
    // The leave only starts the post; the backend has counted it once the transfers have finished.
    Settle();
    EXPECT_EQ(disconnects->calls, 1) << "it was connected, so the backend is told";
}

TEST_F(Client, EachRunHasItsOwnPlayerRoomListenersAndHandlers) {
    testutil::Subscriptions subs;
    int pings = 0;
    // Each kind of state is filled first, so that anything leaking into the next run would be seen
    // there.
    Game::player().Id = 1;
    Game::connected() = true;
    Game::room().emplace(2, "r", "token", true);
    RPCHandler::Register<>("ping", std::function<void()>([&] { ++pings; }));
    subs += RPCHandler::OnOpponentJoined.Add([](const Player&) {});
    const std::string ping = R"({"psv":[],"pst":[],"m":"ping"})";
    {
        // While this engine lives, the static calls below answer with its state. The braces end
        // it, and the checks after them find the first run's state untouched.
        engine::Engine next(ManualClock());  // the next run, made while this one lives
        EXPECT_EQ(Game::player().Id, 0);
        EXPECT_FALSE(Game::connected());
        EXPECT_FALSE(Game::room());
        EXPECT_FALSE(RPCHandler::OnOpponentJoined.HasHandlers());
        EXPECT_FALSE(RPCHandler::Dispatch(ping));
    }
    EXPECT_TRUE(Game::connected());
    EXPECT_TRUE(RPCHandler::OnOpponentJoined.HasHandlers());
    EXPECT_TRUE(RPCHandler::Dispatch(ping));
    // The same call was dispatched twice but counted once, since the second run had no handler for
    // it.
    EXPECT_EQ(pings, 1);
}

}  // namespace
}  // namespace networktest
