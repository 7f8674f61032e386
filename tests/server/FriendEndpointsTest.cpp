// Friends made at the backend, friends through the social network, pins, alerts and the
// player search.
#include <gmock/gmock.h>

#include "SocialEndpointsFixture.h"

namespace servertest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class FriendEndpointsTest : public SocialEndpointsFixture {};

TEST_F(FriendEndpointsTest, FriendRequestsGoFromAskedToAcceptedOrRejected) {
    const auto a = Device("أمل"), b = Device("بدر"), c = Device("جود");
    ExpectOk(As(a, "player/friend/add.php", {{"PlayerId", b.id}}));
    // While the first request waits, asking again is refused and does not add a second one.
    ExpectError(As(a, "player/friend/add.php", {{"PlayerId", b.id}}), "already_requested", "PlayerId");
    // A request is listed for the player who was asked, not for the one who sent it.
    EXPECT_THAT(Names(As(b, "player/friend/friend_requests.php")["Result"]), ElementsAre("أمل"));
    EXPECT_THAT(Names(As(a, "player/friend/friend_requests.php")["Result"]), IsEmpty());
    // Only the one asked can answer, and only what was asked.
    ExpectError(As(a, "player/friend/response.php", {{"PlayerId", b.id}, {"Type", "accept"}}),
                "no_friend_request_found", "PlayerId");
    // "pending" is the state of a waiting request and not an answer, so it is refused and the
    // request can still be accepted.
    ExpectError(As(b, "player/friend/response.php", {{"PlayerId", a.id}, {"Type", "pending"}}), "wrong", "Type");
    ExpectOk(As(b, "player/friend/response.php", {{"PlayerId", a.id}, {"Type", "accept"}}));
    EXPECT_THAT(Names(As(a, "player/friend/friends_list.php")["Friends"]), ElementsAre("بدر"));
    EXPECT_THAT(Names(As(b, "player/friend/friends_list.php")["Friends"]), ElementsAre("أمل"));
    // Friendship holds in both directions: b never asked a, yet cannot ask now.
    ExpectError(As(b, "player/friend/add.php", {{"PlayerId", a.id}}), "already_friends", "PlayerId");
    ExpectError(As(b, "player/friend/response.php", {{"PlayerId", a.id}, {"Type", "accept"}}), "already_friends",
                "PlayerId");

    // A rejected request is gone; two players asking each other are friends.
    ExpectOk(As(c, "player/friend/add.php", {{"PlayerId", a.id}}));
    ExpectOk(As(a, "player/friend/response.php", {{"PlayerId", c.id}, {"Type", "reject"}}));
    ExpectError(As(a, "player/friend/response.php", {{"PlayerId", c.id}, {"Type", "accept"}}),
                "no_friend_request_found", "PlayerId");
    // The second request crosses the first, and asking back counts as accepting, so no response
    // call is needed.
    ExpectOk(As(c, "player/friend/add.php", {{"PlayerId", b.id}}));
    ExpectOk(As(b, "player/friend/add.php", {{"PlayerId", c.id}}));
    EXPECT_THAT(Names(As(c, "player/friend/friends_list.php")["Friends"]), ElementsAre("بدر"));

    ExpectError(As(a, "player/friend/add.php", {{"PlayerId", a.id}}), "wrong", "PlayerId");
    // An unknown id, the caller's own id and text that is not a number all get the same error.
    ExpectError(As(a, "player/friend/add.php", {{"PlayerId", "999999"}}), "wrong", "PlayerId");
    ExpectError(As(a, "player/friend/add.php", {{"PlayerId", "1 OR 1=1"}}), "wrong", "PlayerId");
    // Uses Call instead of As because the token here belongs to no player.
    ExpectError(Call("player/friend/friends_list.php", {{"GameId", "parvel_trip"}, {"Token", "nope"}}), "wrong",
                "Token");
}

TEST_F(FriendEndpointsTest, OnlySocialFriendsTheNetworkConfirmsAreListed) {
    const auto me = Social("سلمى"), friendOfMine = Social("ريم"), stranger = Social("هند");
    const auto device = Device("ليلى");
    Befriend(me, friendOfMine);
    // The list is just the caller's claim: one confirmed friend, one player who is not a friend,
    // and an id none of these players has. The reply keeps the part of it that the network
    // confirms.
    const std::string sent = friendOfMine.profileId + "," + stranger.profileId + ",424242";
    EXPECT_THAT(Names(As(me, "player/friend/friends_list.php", {{"FacebookFriends", sent}})["Friends"]),
                ElementsAre("ريم"));
    // Naming someone's profile proves nothing: a device account has no network friends,
    // and the stranger's list does not gain me.
    EXPECT_THAT(Names(As(device, "player/friend/friends_list.php", {{"FacebookFriends", sent}})["Friends"]),
                IsEmpty());
    EXPECT_THAT(Names(As(stranger, "player/friend/friends_list.php", {{"FacebookFriends", me.profileId}})["Friends"]),
                IsEmpty());
    // One empty item refuses the whole list; it is not skipped.
    ExpectError(As(me, "player/friend/friends_list.php", {{"FacebookFriends", "1,,2"}}), "wrong", "FacebookFriends");
}

TEST_F(FriendEndpointsTest, ANetworkThatCannotBeAskedIsAFailureNotAShorterList) {
    // nullopt stands for "could not be asked", which differs from an empty set, a real answer that
    // there are no friends.
    struct Unreachable : server::SocialFriendSource {
        std::optional<std::unordered_set<std::string>> FriendsOf(std::string_view) override { return std::nullopt; }
    };
    const auto me = Social("مريم"), other = Social("أسيل");
    api_->Context().config.socialFriends = std::make_shared<Unreachable>();
    // The last argument is the HTTP status expected. With an ordinary reply the client could not
    // tell an unreachable network from friends who are gone.
    const auto reply = As(me, "player/friend/friends_list.php", {{"FacebookFriends", other.profileId}}, 503);
    ExpectError(reply, "server_error", "");
    // Without social friends to confirm, the network is not needed.
    ExpectOk(As(me, "player/friend/friends_list.php"));
}

TEST_F(FriendEndpointsTest, FriendsCarryTheirOnlineStateAndAvailability) {
    const auto me = Device("نور"), other = Device("وعد");
    ExpectOk(As(me, "player/friend/add.php", {{"PlayerId", other.id}}));
    ExpectOk(As(other, "player/friend/response.php", {{"PlayerId", me.id}, {"Type", "accept"}}));
    // Asks anew at each use, so each check sees the state of that moment. These calls are made by
    // `me` and do not make the other player look active.
    auto card = [&] { return As(me, "player/friend/friends_list.php")["Friends"][0]; };
    EXPECT_TRUE(card()["isOnline"].get<bool>());
    EXPECT_TRUE(card()["isAvailable"].get<bool>());
    EXPECT_FALSE(card().contains("Token")) << "another player's login token never leaves the service";

    // The other player makes no call in these ten minutes and so goes offline. lastActiveSince is
    // in minutes: 600 seconds read as 10.
    now_ += 10 * 60;
    EXPECT_FALSE(card()["isOnline"].get<bool>());
    EXPECT_EQ(card()["lastActiveSince"], 10);

    // Joining a room counts as activity, which brings the player back online with lastActiveSince
    // at 0, but being in the room makes them unavailable.
    ExpectOk(As(other, "network/join_room.php", {{"MaxPlayers", "2"}}));
    EXPECT_TRUE(card()["isOnline"].get<bool>());
    EXPECT_FALSE(card()["isAvailable"].get<bool>()) << "in a match room";
    EXPECT_EQ(card()["lastActiveSince"], 0);
}

TEST_F(FriendEndpointsTest, PinsShowConfirmedFriendsWhereTheyStand) {
    const auto me = Social("مها"), friendOfMine = Social("رنا"), stranger = Social("دانة");
    Befriend(me, friendOfMine);
    // Both players save the same data, so the stranger's absence from the pins comes from not
    // being a friend and not from having nothing to show.
    for (const auto* p : {&friendOfMine, &stranger})
        ExpectOk(As(*p, "player/data/set.php", {{"Data", R"({"castle_node":"node_3_7","persoal_score":41})"}}));
    const nlohmann::json sent = nlohmann::json::array(
        {{{"Avatar", "https://pics.example/a.png"}, {"ProfileId", friendOfMine.profileId}},
         {{"Avatar", "https://pics.example/b.png"}, {"ProfileId", stranger.profileId}}});
    // The friends travel as JSON text inside one form field, hence dump().
    const auto pins = As(me, "player/friend/pins.php", {{"Friends", sent.dump()}})["PlayersData"];
    ASSERT_EQ(pins.size(), 1u) << pins.dump();
    EXPECT_EQ(pins[0]["Data"]["castle_node"], "node_3_7");
    EXPECT_EQ(pins[0]["Data"]["persoal_score"], 41);
    EXPECT_EQ(pins[0]["Info"]["DisplayName"], "رنا");
    // An empty object is valid JSON but not a list, so it is refused instead of being read as no
    // friends.
    ExpectError(As(me, "player/friend/pins.php", {{"Friends", "{}"}}), "wrong", "Friends");
}

TEST_F(FriendEndpointsTest, AlertsGoToFriendsWithAPushToken) {
    const auto me = Device("تالا"), other = Device("غالية"), stranger = Device("شهد");
    // Without friendship the alert is "wrong"; a friend without a push token gives "not_valid"
    // below. The client can tell the two apart.
    ExpectError(As(me, "player/friend/notify.php", {{"PlayerId", stranger.id}}), "wrong", "PlayerId");
    ExpectOk(As(me, "player/friend/add.php", {{"PlayerId", other.id}}));
    ExpectOk(As(other, "player/friend/response.php", {{"PlayerId", me.id}, {"Type", "accept"}}));
    ExpectError(As(me, "player/friend/notify.php", {{"PlayerId", other.id}}), "not_valid", "PlayerId");
    // The token is linked by the player who will receive the alerts, and the same call then
    // succeeds.
    ExpectOk(As(other, "player/link_firebase_token.php", {{"FirebaseToken", "push-token-of-other"}}));
    ExpectOk(As(me, "player/friend/notify.php", {{"PlayerId", other.id}}));
    ExpectOk(As(me, "player/friend/notify.php", {{"PlayerId", other.id}}));  // a repeated alert waits once
}

TEST_F(FriendEndpointsTest, SearchFindsNamesWrittenWithOtherFormsOfTheLetters) {
    // The caller's own name would match the first search below, which shows that callers are left
    // out of their results.
    const auto me = Device("أحمد");
    // Each name differs from its keyword in one way: a hamza on the alef, vowel marks, the final
    // letter, stretched letters or upper and lower case.
    for (const char* name : {"أحمد علي", "مُحَمَّد", "فاطمة", "مصطفى", "عـــلاء", "Sara Ali", "إسراء"}) Device(name);
    struct Case {
        const char* keywords;
        std::vector<std::string> found;
    };
    for (const Case& c : std::vector<Case>{
             {"احمد", {"أحمد علي"}},  // never the caller
             {"محمد", {"مُحَمَّد"}},
             {"فاطمه", {"فاطمة"}},
             {"مصطفي", {"مصطفى"}},
             {"علاء", {"عـــلاء"}},
             {"SARA", {"Sara Ali"}},
             {"اسراء", {"إسراء"}},
             {"زكريا", {}},
         }) {
        EXPECT_EQ(Names(As(me, "player/search.php", {{"Keywords", c.keywords}})["Result"]), c.found) << c.keywords;
    }
    // All 25 names match the keywords, but one reply carries no more than 20.
    for (int i = 0; i < 25; ++i) Device("لاعب رقم " + std::to_string(i));
    EXPECT_EQ(As(me, "player/search.php", {{"Keywords", "لاعب رقم"}})["Result"].size(), 20u);
    // Stretching strokes and vowel marks are ignored in the searches above, so these keywords have
    // nothing left to look for and are refused.
    ExpectError(As(me, "player/search.php", {{"Keywords", "ـَ"}}), "wrong", "Keywords");
    // A parameter that is not sent is "missing", while one that is sent but unusable is "wrong".
    ExpectError(As(me, "player/search.php"), "missing", "Keywords");
}

}  // namespace
}  // namespace servertest
