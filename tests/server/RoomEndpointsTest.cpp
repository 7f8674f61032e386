// The room endpoints through the handler function, with the rooms' clock driven by hand.
#include <thread>

#include "ServerTestSupport.h"
#include "server/model/MemoryRoomStore.h"

namespace servertest {
namespace {

using nlohmann::json;

// Each test starts with an empty room store whose time moves when the test adds to nowMs_. The
// helpers post the same form fields a client would, and Events takes what is waiting for a player,
// so tests also call it just to clear earlier events before the part they compare.
class RoomEndpointsTest : public ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        Rooms({});
    }
    // A fresh store with these options on the hand-driven clock.
    void Rooms(server::RoomOptions options) {
        // Reads nowMs_ at every call instead of copying it, so a test can move time after the
        // store is built.
        options.clockMs = [this] { return nowMs_; };
        store_ = TestRooms(options);
        // Replaces the store the endpoints use. A test that wants other options must call this
        // before its first join, since rooms in the earlier store are out of reach afterwards.
        api_->Context().rooms = store_;
    }

    struct Player {
        std::string token;
        std::int64_t id = 0;
    };
    // Login gives PlayerID as text, while the Players lists of the rooms hold numbers; converting
    // here lets tests compare ids directly.
    Player NewPlayer(const std::string& device) {
        const auto login = Login(device);
        return {login["Token"], std::stoll(login["PlayerID"].get<std::string>())};
    }

    // An empty name leaves RoomName out altogether, which asks for a random room. maxPlayers is
    // text because it is sent as a form field.
    json Join(const Player& p, const std::string& name = "", const std::string& maxPlayers = "2") {
        Fields f{{"GameId", "parvel_trip"}, {"Token", p.token}, {"MaxPlayers", maxPlayers}};
        if (!name.empty()) f.emplace_back("RoomName", name);
        f.emplace_back("Factor", "1");
        return Call("network/join_room.php", f);
    }
    json Check(const Player& p, const std::string& room) {
        return Call("network/rpc/check.php", {{"GameId", "parvel_trip"}, {"Token", p.token}, {"Room", room}});
    }
    json Send(const Player& p, const std::string& room, const std::string& method, const std::string& receivers,
              const std::string& params = R"({"Types":[],"Values":[]})") {
        return Call("network/rpc/manual.php", {{"Token", p.token},
                                              {"Room", room},
                                              {"MethodName", method},
                                              {"Params", params},
                                              {"Receivers", receivers}});
    }
    json Leave(const Player& p, const std::string& room) {
        return Call("network/rpc/disconnect.php", {{"Token", p.token}, {"Room", room}});
    }
    // The events of one check as "Type Value" lines, JSON values with their keys sorted.
    std::vector<std::string> Events(const Player& p, const std::string& room) {
        // A check hands over the waiting events and removes them, so a second call shows only what
        // came since. It fails the test if the player is not in the room and has no notice left to
        // read.
        const auto reply = Check(p, room);
        ExpectOk(reply);
        std::vector<std::string> out;
        for (const auto& item : reply["RPCs"]) {
            const std::string value = item["Value"];
            // Parses without throwing. An object is dumped again so that key order in the reply
            // does not matter; a bare id such as 42 parses as a number, not an object, and is kept
            // as it came.
            const auto parsed = json::parse(value, nullptr, false);
            out.push_back(item["Type"].get<std::string>() + " " + (parsed.is_object() ? parsed.dump() : value));
        }
        return out;
    }
    // Builds the line Events gives for a call. Manual("start_race") becomes: manual
    // {"m":"start_race","pst":[],"psv":[]}. The order in the braces here is irrelevant, as dump
    // sorts the keys.
    static std::string Manual(const std::string& m, const std::string& types = "[]", const std::string& values = "[]") {
        return "manual " + json{{"psv", json::parse(values)}, {"pst", json::parse(types)}, {"m", m}}.dump();
    }

    std::int64_t nowMs_ = 5'000'000;
    std::shared_ptr<server::RoomStore> store_;
};

TEST_F(RoomEndpointsTest, RandomJoinPairsTwoPlayersAndTheThirdGetsANewRoom) {
    const auto a = NewPlayer("a"), b = NewPlayer("b"), c = NewPlayer("c");
    const auto first = Join(a);
    ExpectOk(first);
    EXPECT_TRUE(first["isMasterClient"].get<bool>());
    EXPECT_TRUE(first["isOpen"].get<bool>());
    EXPECT_EQ(first["MaxPlayers"], 2);
    ASSERT_EQ(first["Players"].size(), 1u);
    // The Token in a join reply names the room, not the player; later calls send it as Room beside
    // the player's own token.
    const std::string room = first["Token"];

    const auto second = Join(b);
    EXPECT_EQ(second["Token"], room);
    EXPECT_FALSE(second["isMasterClient"].get<bool>());
    EXPECT_FALSE(second["isOpen"].get<bool>());
    ASSERT_EQ(second["Players"].size(), 2u);
    EXPECT_EQ(second["Players"][0]["Id"], a.id);
    EXPECT_TRUE(second["Players"][0]["isMasterClient"].get<bool>());
    EXPECT_EQ(second["Players"][1]["Id"], b.id);
    EXPECT_EQ(second["Players"][1]["DisplayName"], "لاعب " + std::to_string(b.id));
    EXPECT_EQ(second["Players"][1]["BaseId"], b.id);

    // The waiting player hears of the newcomer once, as the Player object the join listed.
    EXPECT_EQ(Events(a, room), std::vector<std::string>{"player.joined " + second["Players"][1].dump()});
    // The check above emptied a's queue. b gets no event for a, whom its join reply already
    // listed.
    EXPECT_TRUE(Events(a, room).empty());
    EXPECT_TRUE(Events(b, room).empty());

    const auto third = Join(c);
    EXPECT_NE(third["Token"], room);
    EXPECT_TRUE(third["isMasterClient"].get<bool>());
    EXPECT_EQ(store_->FactorOf(room, a.id), 1);
}

TEST_F(RoomEndpointsTest, NamedRoomsArePrivateToTheirNameAndRefuseAThirdPlayer) {
    const auto a = NewPlayer("a"), b = NewPlayer("b"), c = NewPlayer("c"), d = NewPlayer("d");
    const std::string room = Join(a, "r.1_2")["Token"];
    EXPECT_NE(Join(d)["Token"], room);  // a random join never enters a named room
    const auto second = Join(b, "r.1_2");
    EXPECT_EQ(second["Token"], room);
    EXPECT_EQ(second["Name"], "r.1_2");
    ExpectError(Join(c, "r.1_2"), "full", "RoomName");
    EXPECT_EQ(Check(c, room)["ErrorParameter"], "Room");

    // Another size under the same name is a mistake, not a new room.
    Leave(b, room);
    // b leaves first so that the room has a free place; otherwise the refusal could be for a full
    // room instead of the differing size.
    ExpectError(Join(c, "r.1_2", "3"), "wrong", "MaxPlayers");
}

TEST_F(RoomEndpointsTest, OneMasterPerRoomAndTheRoleDoesNotMove) {
    const auto a = NewPlayer("a"), b = NewPlayer("b"), c = NewPlayer("c");
    const std::string room = Join(a, "friends", "3")["Token"];
    EXPECT_FALSE(Join(b, "friends", "3")["isMasterClient"].get<bool>());
    ExpectOk(Leave(a, room));
    // The master left; whoever comes next is master, so the room has one again, and b,
    // who was told it is not master, stays so.
    const auto third = Join(c, "friends", "3");
    EXPECT_TRUE(third["isMasterClient"].get<bool>());
    // Players[0] is b: the member who stayed is listed ahead of the newcomer, and c's arrival as
    // master leaves b's flag as it was.
    EXPECT_FALSE(third["Players"][0]["isMasterClient"].get<bool>());
}

TEST_F(RoomEndpointsTest, CallsReachTheirReceiversOnceAndInOrder) {
    const auto a = NewPlayer("a"), b = NewPlayer("b");
    const std::string room = Join(a)["Token"];
    Join(b);
    // Clears b's arrival, so the comparisons below see nothing but calls.
    Events(a, room);

    // "All" includes the sender and "Others" leaves it out. So a ends with its own start_race and
    // b's p_status, while b ends with the three calls a sent, in sending order.
    ExpectOk(Send(a, room, "start_race", "All"));
    ExpectOk(Send(a, room, "q_ids", "Others", R"({"Types":["System.String"],"Values":["4,8,15"]})"));
    ExpectOk(Send(b, room, "p_status", "Others",
                  R"({"Types":["System.Int32","System.Int32","System.Int32"],"Values":["3","2","1"]})"));
    ExpectOk(Send(a, room, "emo_icon", "Others", R"({"Types":["System.String"],"Values":["Wink"]})"));

    EXPECT_EQ(Events(a, room), (std::vector<std::string>{
                                   Manual("start_race"),
                                   Manual("p_status", R"(["System.Int32","System.Int32","System.Int32"])",
                                          R"(["3","2","1"])"),
                               }));
    EXPECT_EQ(Events(b, room), (std::vector<std::string>{
                                   Manual("start_race"),
                                   Manual("q_ids", R"(["System.String"])", R"(["4,8,15"])"),
                                   Manual("emo_icon", R"(["System.String"])", R"(["Wink"])"),
                               }));
    EXPECT_TRUE(Events(a, room).empty());
    EXPECT_TRUE(Events(b, room).empty());
}

TEST_F(RoomEndpointsTest, OnlyMembersCheckCallOrLeaveARoom) {
    const auto a = NewPlayer("a"), b = NewPlayer("b"), outsider = NewPlayer("x");
    const std::string room = Join(a)["Token"];
    Join(b);
    // The outsider is a valid player with a room of its own, so the refusals below come from
    // membership and not from its token.
    const std::string own = Join(outsider, "elsewhere")["Token"];

    ExpectError(Check(outsider, room), "wrong", "Room");
    ExpectError(Send(outsider, room, "emo_icon", "All"), "wrong", "Room");
    ExpectError(Leave(outsider, room), "wrong", "Room");
    ExpectError(Check(a, own), "wrong", "Room");
    ExpectError(Check(a, "not-a-room"), "wrong", "Room");
    ExpectError(Check(a, std::string(500, 'f')), "wrong", "Room");
    ExpectError(Check(a, ""), "missing", "Room");
    // This token has a plausible shape but no login gave it out. The room is real and a is a
    // member, yet the answer names Token, so knowing a player's id and room is not enough.
    ExpectError(Check(Player{"0123456789abcdef0123456789abcdef", a.id}, room), "wrong", "Token");
    ExpectError(Call("network/rpc/check.php", {{"GameId", "parvel_trip"}, {"Room", room}}), "missing", "Token");

    // Nothing the outsider tried reached the members.
    EXPECT_EQ(Events(a, room).size(), 1u);  // b's arrival
    EXPECT_TRUE(Events(b, room).empty());
}

TEST_F(RoomEndpointsTest, BadFieldsAreRefusedByName) {
    const auto a = NewPlayer("a"), b = NewPlayer("b");
    const std::string room = Join(a)["Token"];
    Join(b);
    struct JoinCase {
        Fields extra;
        std::string type, parameter;
    } joins[] = {
        {{}, "missing", "MaxPlayers"},
        {{{"MaxPlayers", "two"}}, "wrong", "MaxPlayers"},
        {{{"MaxPlayers", "1"}}, "wrong", "MaxPlayers"},
        {{{"MaxPlayers", "2x"}}, "wrong", "MaxPlayers"},
        {{{"MaxPlayers", "99"}}, "wrong", "MaxPlayers"},
        {{{"MaxPlayers", "2"}, {"RoomName", std::string(65, 'r')}}, "wrong", "RoomName"},
        {{{"MaxPlayers", "2"}, {"RoomName", "a\tb"}}, "wrong", "RoomName"},
        {{{"MaxPlayers", "2"}, {"Factor", "3"}}, "wrong", "Factor"},
    };
    // Each case adds its fields to a valid GameId and Token, so the field at fault is one of the
    // extras, or MaxPlayers when there are none.
    for (const auto& c : joins) {
        Fields f{{"GameId", "parvel_trip"}, {"Token", a.token}};
        f.insert(f.end(), c.extra.begin(), c.extra.end());
        ExpectError(Call("network/join_room.php", f), c.type, c.parameter);
    }
    ExpectError(Call("network/join_room.php", {{"Token", a.token}, {"MaxPlayers", "2"}}), "missing", "GameId");

    // Params is a std::string because one case carries a NUL byte with more text after it. A const
    // char* would end at the NUL, leaving valid JSON, and the case would no longer test the
    // trailing text.
    struct SendCase {
        std::string method, receivers, params, type, parameter;
    } sends[] = {
        {"", "All", "{}", "missing", "MethodName"},
        {"x\ny", "All", R"({"Types":[],"Values":[]})", "wrong", "MethodName"},
        {"m", "", R"({"Types":[],"Values":[]})", "missing", "Receivers"},
        {"m", "Everyone", R"({"Types":[],"Values":[]})", "wrong", "Receivers"},
        {"m", "All", "", "missing", "Params"},
        {"m", "All", "[1,2]", "wrong", "Params"},
        {"m", "All", "{not json", "wrong", "Params"},
        {"m", "All", std::string(R"({"Types":[],"Values":[]})") + '\0' + "[", "wrong", "Params"},
        {"m", "All", R"({"Types":["System.Int32"]})", "wrong", "Params"},
        {"m", "All", R"({"Types":["System.Int32"],"Values":[]})", "wrong", "Params"},
        {"m", "All", R"({"Types":["System.Int32"],"Values":[7]})", "wrong", "Params"},
        {"m", "All", std::string(R"({"Types":[],"Values":[")") + std::string(9000, 'v') + "\"]}", "too_large", "Params"},
    };
    for (const auto& c : sends) ExpectError(Send(a, room, c.method, c.receivers, c.params), c.type, c.parameter);
    // Builds 33 types and 33 values. The counts match and the text is well under 1,000 characters,
    // so the refusal is for the number of parameters, neither a mismatch nor the size limit that
    // the 9,000-character case meets.
    std::string many = R"({"Types":[)";
    for (int i = 0; i < 33; ++i) many += std::string(i ? "," : "") + "\"System.String\"";
    many += R"(],"Values":[)";
    for (int i = 0; i < 33; ++i) many += std::string(i ? "," : "") + "\"v\"";
    ExpectError(Send(a, room, "m", "All", many + "]}"), "wrong", "Params");

    EXPECT_EQ(Events(a, room).size(), 1u);  // only b's arrival; no refused call was queued
    EXPECT_TRUE(Events(b, room).empty());
}

TEST_F(RoomEndpointsTest, ASilentPlayerIsDroppedAndLearnsItOnItsNextCheck) {
    server::RoomOptions options;
    // The joins happen at 5,000,000 ms. After nine steps b has been silent for 9,000 ms and is
    // still a member; the tenth makes it exactly 10,000 ms, which already counts as too long.
    options.dropAfter = std::chrono::milliseconds(10'000);
    Rooms(options);
    const auto a = NewPlayer("a"), b = NewPlayer("b"), c = NewPlayer("c");
    const std::string room = Join(a)["Token"];
    Join(b);
    // a keeps checking; b falls silent.
    for (int i = 0; i < 9; ++i) {
        nowMs_ += 1000;
        // Checking is what keeps a in the room: each call renews its last-seen time. The events
        // returned are not needed here.
        Events(a, room);
    }
    EXPECT_EQ(store_->Counts().members, 2u);
    nowMs_ += 1000;  // b's last check (its join) is 10 s old
    EXPECT_EQ(Events(a, room), std::vector<std::string>{"player.disconnected " + std::to_string(b.id)});

    // b comes back: it is told once that it is out, then the room is closed to it.
    EXPECT_EQ(Events(b, room), std::vector<std::string>{"player.disconnected " + std::to_string(b.id)});
    // Reading the notice used up what b still had in this room, so b is now refused like any
    // player who is not a member.
    ExpectError(Check(b, room), "wrong", "Room");
    ExpectError(Send(b, room, "emo_icon", "All"), "wrong", "Room");

    // The drop does not wait for a check of this room: any call sweeps, and the room goes
    // once its last member is gone.
    nowMs_ += 10'000;
    // a last checked at 5,010,000 ms and it is now 5,020,000, so c's join drops a, and the old
    // room goes with it. The one room and one member counted below are c's.
    Join(c, "elsewhere");
    EXPECT_EQ(store_->Counts().rooms, 1u);
    EXPECT_EQ(store_->Counts().members, 1u);
    // The notice outlives the room: a can still read it although the store no longer counts that
    // room.
    EXPECT_EQ(Events(a, room), std::vector<std::string>{"player.disconnected " + std::to_string(a.id)});
}

TEST_F(RoomEndpointsTest, LeavingTellsTheOthersAndEmptyRoomsGo) {
    const auto a = NewPlayer("a"), b = NewPlayer("b");
    const std::string room = Join(a)["Token"];
    Join(b);
    Events(a, room);
    ExpectOk(Leave(b, room));
    EXPECT_EQ(Events(a, room), std::vector<std::string>{"player.disconnected " + std::to_string(b.id)});
    ExpectError(Leave(b, room), "wrong", "Room");
    ExpectOk(Leave(a, room));
    // The room goes as soon as its last member leaves; the clock has not moved, so no timeout is
    // involved.
    EXPECT_EQ(store_->Counts().rooms, 0u);

    // Joining anew while still in a room leaves the old one first.
    const std::string first = Join(a, "one")["Token"];
    // Keeps b's Player object as the join reply gave it, at index 1 because a was there first. The
    // event a receives must hold the same object.
    const std::string bJson = Join(b, "one")["Players"][1].dump();
    EXPECT_NE(Join(b, "two")["Token"], first);
    // a sees both events in order although b never called disconnect: joining "two" took b out of
    // "one".
    EXPECT_EQ(Events(a, first),
              (std::vector<std::string>{"player.joined " + bJson, "player.disconnected " + std::to_string(b.id)}));
}

TEST_F(RoomEndpointsTest, AFullQueueRefusesTheWholeCallUntilTheReceiverChecks) {
    server::RoomOptions options;
    // Two calls fill b's queue, so "one" and "two" fit and "three" does not.
    options.maxQueuedCalls = 2;
    Rooms(options);
    const auto a = NewPlayer("a"), b = NewPlayer("b");
    const std::string room = Join(a)["Token"];
    Join(b);
    Events(a, room);
    ExpectOk(Send(a, room, "one", "Others"));
    ExpectOk(Send(a, room, "two", "Others"));
    Events(a, room);
    // b's queue is full: an "All" call is refused for a as well, so nobody gets half of it.
    ExpectError(Send(a, room, "three", "All"), "too_large", "Room");
    // a's own queue had room, so finding it empty shows that the call was refused before anything
    // was queued for anyone.
    EXPECT_TRUE(Events(a, room).empty());
    EXPECT_EQ(Events(b, room), (std::vector<std::string>{Manual("one"), Manual("two")}));
    // b's check just above took both waiting calls and freed its queue, so the same call now goes
    // through.
    ExpectOk(Send(a, room, "three", "All"));
    EXPECT_EQ(Events(b, room), std::vector<std::string>{Manual("three")});
}

}  // namespace
}  // namespace servertest
