// The catalogue services answered from the operator's catalogue file: offers, odds
// tables, the purchase report, retention, daily challenges and special events.
#include <gtest/gtest.h>

#include <fstream>

#include "ServerTestSupport.h"

namespace servertest {
namespace {

// The times are set around the test clock of 1800000000: gift ends 100 seconds later and gone
// ended one second earlier. The item never has weight 0, so it can be listed but must not be
// drawn, and the table empty exists without entries.
constexpr const char* kCatalogue = R"({
  "vorna": {
    "offers": [
      {"Name": "starter", "DisplayName": "Starter", "Type": "offer", "Price": 0.99,
       "Items": [{"Type": "currency", "Name": "gold", "Amount": 500, "Price": 0.99}]},
      {"Name": "gift", "Type": "free", "EndsAt": 1800000100},
      {"Name": "gone", "Type": "offer", "EndsAt": 1799999999}
    ],
    "odds_tables": {"chest": [{"Type": "currency", "Name": "gold", "Weight": 1},
                              {"Type": "item", "Name": "never", "Weight": 0}],
                    "empty": []},
    "daily_challenges": {"IntervalSeconds": 3600, "Events": [{"Name": "a"}, {"Name": "b", "PrizeAmount": 20}]},
    "special_events": [{"Name": "eid", "Title": "Eid",
                        "Chapters": [{"Name": "c1", "OpenDay": 2, "Levels": [{"Name": "l1", "Data": {"q": 5}}]}]}]
  }
})";

// Points the server at a catalogue path in the test's own folder and signs in one device. Tests
// write the file themselves, and Post adds the game and token fields that the requests share.
class CatalogueEndpointsTest : public ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        // Only the path is set here; until a test calls WriteCatalogue there is no file, which is
        // the case the first test relies on.
        api_->Context().config.catalogueFile = dir_.Path() / "catalogue.json";
        token_ = TokenOf("device-1");
    }
    // Replaces the whole file and closes it before returning, so the next request sees the full
    // text.
    void WriteCatalogue(const std::string& text) { std::ofstream(dir_.Path() / "catalogue.json") << text; }

    // The shared fields are inserted at the front, GameId ending up before Token and both before
    // the caller's. Taking fields by value lets a test send the same list twice. Errors in the
    // answer body mostly come with status 200, so status is given only where another one is
    // expected.
    nlohmann::json Post(const std::string& path, Fields fields, int status = 200) {
        fields.insert(fields.begin(), {"Token", token_});
        fields.insert(fields.begin(), {"GameId", "parvel_trip"});
        return Call(path, std::move(fields), status);
    }

    std::string token_;
};

// A missing file gives empty arrays for lists, but asking for a named odds table is an error,
// because that name cannot be found.
TEST_F(CatalogueEndpointsTest, WithoutACatalogueEverythingIsEmpty) {
    EXPECT_EQ(Post("offer/get.php", {{"Catalog", "vorna"}, {"l", "en"}})["Offers"], nlohmann::json::array());
    EXPECT_EQ(Post("player/special_events/get.php", {{"Catalog", "vorna"}})["Events"], nlohmann::json::array());
    auto daily = Post("player/daily_challenge/get.php", {{"Catalog", "vorna"}, {"GetList", "1"}});
    EXPECT_EQ(daily["CanAttend"], false);
    EXPECT_EQ(daily["Events"], nlohmann::json::array());
    ExpectError(Post("odds_table/items.php", {{"TableName", "chest"}, {"Catalog", "vorna"}}), "wrong", "TableName");
    ExpectError(Post("offer/get.php", {}), "missing", "Catalog");

    // Valid JSON of the wrong shape must be reported as a server error and not pass for an empty
    // list. The file appears after earlier requests, so it also has to be picked up while the
    // server is running.
    WriteCatalogue("{\"vorna\": {\"offers\": 5}}");
    ExpectError(Post("offer/get.php", {{"Catalog", "vorna"}}, 500), "server_error", "");
}

TEST_F(CatalogueEndpointsTest, OffersAreListedUntilTakenOrEnded) {
    WriteCatalogue(kCatalogue);
    auto offers = Post("offer/get.php", {{"Catalog", "vorna"}, {"l", "en"}})["Offers"];
    // Three offers are in the file, but gone has ended.
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(offers[0]["Name"], "starter");
    // The file's Type comes back as strType in offers and in their items.
    EXPECT_EQ(offers[0]["Items"][0]["strType"], "currency");
    EXPECT_EQ(offers[0]["Items"][0]["Amount"], 500);
    EXPECT_EQ(offers[1]["strType"], "free");
    // 1800000100 - 1800000000 = 100.
    EXPECT_EQ(offers[1]["remainingSeconds"], 100);

    ExpectOk(Post("player/offer/take.php", {{"OfferName", "starter"}, {"Catalog", "vorna"}}));
    ExpectError(Post("player/offer/take.php", {{"OfferName", "starter"}, {"Catalog", "vorna"}}), "already_requested",
                "OfferName");
    // An ended offer cannot be taken even though the file still names it.
    ExpectError(Post("player/offer/take.php", {{"OfferName", "gone"}, {"Catalog", "vorna"}}), "wrong", "OfferName");
    // Taking starter removes it from this player's list, which leaves gift.
    offers = Post("offer/get.php", {{"Catalog", "vorna"}})["Offers"];
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0]["Name"], "gift");
}

TEST_F(CatalogueEndpointsTest, OddsTablesListAndDrawByWeight) {
    WriteCatalogue(kCatalogue);
    auto items = Post("odds_table/items.php", {{"TableName", "chest"}, {"Catalog", "vorna"}})["Items"];
    // The item of weight 0 is listed too; its weight matters only when drawing.
    ASSERT_EQ(items.size(), 2u);
    // Odds tables return the type as a number, currency being 1, unlike the text that offers use.
    EXPECT_EQ(items[0]["Type"], 1);
    // One draw could give gold by luck. If both items were equally likely, twenty in a row would
    // happen about once in a million runs.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Post("odds_table/probability.php", {{"TableName", "chest"}, {"Catalog", "vorna"}})["Item"]["Name"],
                  "gold");
    // The table is known but has nothing to draw, so the answer is an error and not an empty item.
    ExpectError(Post("odds_table/probability.php", {{"TableName", "empty"}, {"Catalog", "vorna"}}), "missing",
                "TableName");
}

TEST_F(CatalogueEndpointsTest, RetentionCountsDaysInARow) {
    auto get = [&] { return Post("player/retention/get.php", {}); };
    EXPECT_EQ(get()["CanCheckIn"], true);
    ExpectOk(Post("player/retention/checkin.php", {}));
    // A second check-in on the same day is refused and must not raise the count.
    ExpectError(Post("player/retention/checkin.php", {}), "wrong_request", "");
    auto after = get();
    EXPECT_EQ(after["Count"], 1);
    EXPECT_EQ(after["CanCheckIn"], false);
    // The wait runs to midnight UTC, 24 - 8 = 16 hours, and not for 24 hours from the check-in.
    EXPECT_EQ(after["NextCheckInSeconds"], 16 * 3600);  // now is 08:00 UTC
    now_ += 24 * 3600;
    ExpectOk(Post("player/retention/checkin.php", {}));
    EXPECT_EQ(get()["Count"], 2);
    now_ += 3 * 24 * 3600;  // a missed day breaks the run
    // The last check-in was on day 2 and it is now day 5. The count already reads 0 before a new
    // check-in, so the gap has to be noticed when reading.
    EXPECT_EQ(get()["Count"], 0);
    ExpectOk(Post("player/retention/checkin.php", {}));
    EXPECT_EQ(get()["Count"], 1);
}

// The current event follows from the clock: time divided by the interval, taken modulo the number
// of events. A player has one play check-in and one result check-in per period.
TEST_F(CatalogueEndpointsTest, DailyChallengesRotateAndTakeOneCheckInOfEachKind) {
    WriteCatalogue(kCatalogue);
    auto list = Post("player/daily_challenge/get.php", {{"Catalog", "vorna"}, {"GetList", "0"}});
    // 1'800'000'000 / 3600 = 500000 (even): the first event, the hour just begun.
    EXPECT_EQ(list["CurrentEvent"]["Name"], "a");
    EXPECT_EQ(list["RemainingTime"], 3600);
    EXPECT_EQ(list["CanAttend"], true);
    // GetList 0 leaves the list empty while the current event is still filled in.
    EXPECT_EQ(list["Events"], nlohmann::json::array());

    auto checkin = [&](const char* name, const char* type) {
        return Post("player/daily_challenge/checkin.php",
                    {{"Catalog", "vorna"}, {"DailyChallengeName", name}, {"Type", type}});
    };
    // b is in the catalogue but is not the current event, so its name is refused.
    ExpectError(checkin("b", "play"), "wrong", "DailyChallengeName");
    ExpectError(checkin("a", "draw"), "wrong", "Type");
    ExpectOk(checkin("a", "play"));
    ExpectError(checkin("a", "play"), "already_requested", "Type");
    ExpectOk(checkin("a", "win"));
    // win and lose share one slot: after a win, a lose counts as already requested.
    ExpectError(checkin("a", "lose"), "already_requested", "Type");
    // With both the play and the result used up, nothing is left to attend.
    EXPECT_EQ(Post("player/daily_challenge/get.php", {{"Catalog", "vorna"}})["CanAttend"], false);

    // 1800003600 / 3600 = 500001, which is odd, so the second event is current and check-ins open
    // again.
    now_ += 3600;
    list = Post("player/daily_challenge/get.php", {{"Catalog", "vorna"}, {"GetList", "1"}});
    EXPECT_EQ(list["CurrentEvent"]["Name"], "b");
    EXPECT_EQ(list["CurrentEvent"]["PrizeAmount"], 20);
    EXPECT_EQ(list["CanAttend"], true);
    EXPECT_EQ(list["Events"].size(), 2u);
}

TEST_F(CatalogueEndpointsTest, SpecialEventsAndPurchaseReports) {
    WriteCatalogue(kCatalogue);
    auto events = Post("player/special_events/get.php", {{"Catalog", "vorna"}})["Events"];
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["Chapters"][0]["OpenDay"], 2);
    // The level's Data object is returned as compact JSON text under StrData, not as a nested
    // object.
    EXPECT_EQ(events[0]["Chapters"][0]["Levels"][0]["StrData"], R"({"q":5})");

    const Fields purchase{{"ProductId", "gold2"}, {"Signature", "sig"}, {"PurchaseToken", "receipt-1"}};
    ExpectOk(Post("verify/after_purchase.php", purchase));
    // The same purchase token may be reported only once.
    ExpectError(Post("verify/after_purchase.php", purchase), "duplicate", "PurchaseToken");
    ExpectError(Post("verify/after_purchase.php", {{"ProductId", "gold2"}, {"Signature", "sig"}}), "missing",
                "PurchaseToken");
}

}  // namespace
}  // namespace servertest
