// The save, data, timer and catalogue operations against canned replies: the form each
// one sends, its own error rules, and the reading of the catalogue records.
#include <gtest/gtest.h>

#include <optional>

#include "CannedBackend.h"

namespace Tovaro::BaaS::testing {
namespace {

// The replies are written by the tests, so these cases check what the client sends and how it
// reads an answer, and not what a backend would decide.
class SaveOperations : public CannedBackend {};

TEST_F(SaveOperations, EachOperationSendsItsFieldsInOrder) {
    // One reply is enough for the whole test, because the fixture repeats its last one for each
    // later request.
    fixture.Reply(200, R"({"isError":false})");
    SynchronizerSaveRequest save;
    save.Value = R"({"int":{"gold":1}})";
    save.Ver = 3;
    Call<SynchronizerSaveResult>([&](auto cb) { API::SynchronizerSave(save, cb); });
    ExpectSent("sync/save.php", {{"Value", R"({"int":{"gold":1}})"}, {"Ver", "3"}});

    UpdatePlayerDataRequest data;
    data.Data.castle_node = "node_2_4";
    data.Data.persoal_score = 35;
    Call<UpdatePlayerDataResult>([&](auto cb) { API::UpdatePlayerData(data, cb); });
    // The whole record travels as one field of JSON text, so key order and the blank after the
    // comma are part of what is expected.
    ExpectSent("player/data/set.php", {{"Data", R"({"castle_node":"node_2_4", "persoal_score":35})"}});

    StartTimerRequest timer;
    timer.Name = "chest";
    timer.Duration = 3600;
    Call<StartTimerResult>([&](auto cb) { API::StartTimer(timer, cb); });
    ExpectSent("player/timer/start.php", {{"Name", "chest"}, {"Duration", "3600"}});

    OnSuccessPurchaseRequest purchase;
    purchase.ProductId = "gold2";
    purchase.Token = "receipt";
    purchase.Signature = "sig";
    Call<OnSuccessPurchaseResult>([&](auto cb) { API::OnSuccessPurchase(purchase, cb); });
    // The request's Token member goes out as PurchaseToken, and after Signature: the operation
    // fixes names and order, not the order in which the test filled the record.
    ExpectSent("verify/after_purchase.php", {{"ProductId", "gold2"}, {"Signature", "sig"}, {"PurchaseToken", "receipt"}});

    DailyChallengesListRequest list;
    list.Catalog = "vorna";
    list.GetList = true;
    Call<DailyChallengesListResult>([&](auto cb) { API::DailyChallengesList(list, cb); });
    // A true flag is sent as "1", not as the word.
    ExpectSent("player/daily_challenge/get.php", {{"Catalog", "vorna"}, {"GetList", "1"}});

    DailyChallengeEventCheckinRequest checkin;
    checkin.Catalog = "vorna";
    checkin.DailyChallengeName = "a";
    checkin.Type = DailyChallengeCheckinType::win;
    Call<DailyChallengeEventCheckinResult>([&](auto cb) { API::DailyChallengeEventCheckin(checkin, cb); });
    // The check-in type travels as the enumerator's name, so renaming the enumerator could change
    // what the backend receives.
    ExpectSent("player/daily_challenge/checkin.php", {{"Catalog", "vorna"}, {"DailyChallengeName", "a"}, {"Type", "win"}});

    CheckForOffersRequest offers;
    offers.Catalog = "vorna";
    Call<CheckForOffersResult>([&](auto cb) { API::CheckForOffers(offers, cb); });
    // The test sets only Catalog; the second field is added by the operation itself.
    ExpectSent("offer/get.php", {{"Catalog", "vorna"}, {"l", "en"}});

    // An operation without fields of its own must add none.
    Call<SynchronizerLoadResult>([&](auto cb) { API::SynchronizerLoad({}, cb); });
    ExpectSent("sync/load.php", {});
}

TEST_F(SaveOperations, OwnErrorRulesApplyOnTopOfTheCommonOnes) {
    // Builds a failed reply, for example
    // {"isError":true,"ErrorType":"wrong","ErrorParameter":"Ver"}. Reply clears the queue first,
    // so each call here replaces the answer for all requests that follow.
    auto reply = [&](const char* type, const char* parameter) {
        fixture.Reply(200, std::string(R"({"isError":true,"ErrorType":")") + type + R"(","ErrorParameter":")" +
                               parameter + "\"}");
    };
    // Sends an empty save, since the canned reply alone decides which error comes back.
    auto save = [&] {
        return Call<SynchronizerSaveResult>([](auto cb) { API::SynchronizerSave({}, cb); })->Error;
    };
    // The common rules would make WrongDataPassed of wrong/Ver; the save operation's own rule
    // turns it into Conflict. Value and Token have no such rule here, so they keep their common
    // meaning.
    reply("wrong", "Ver");
    EXPECT_EQ(save(), Error::Conflict);
    reply("wrong", "Value");
    EXPECT_EQ(save(), Error::WrongDataPassed);
    reply("wrong", "Token");
    EXPECT_EQ(save(), Error::InvalidToken);

    // This one answer serves the four different operations below, which shows that the same code
    // is mapped per operation.
    reply("already_requested", "Name");
    EXPECT_EQ(Call<StartTimerResult>([](auto cb) { API::StartTimer({}, cb); })->Error, Error::AlreadyRequested);
    EXPECT_EQ(Call<TakeOfferResult>([](auto cb) { API::TakeOffer({}, cb); })->Error, Error::AlreadyRequested);
    EXPECT_EQ(Call<DailyChallengeEventCheckinResult>([](auto cb) { API::DailyChallengeEventCheckin({}, cb); })->Error,
              Error::AlreadyRequested);
    // Only the operations whose rules name a code map it.
    EXPECT_EQ(Call<TimerCheckInResult>([](auto cb) { API::TimerCheckIn({}, cb); })->Error, Error::Unkonw);

    reply("request_not_found", "Name");
    EXPECT_EQ(Call<TimerCheckInResult>([](auto cb) { API::TimerCheckIn({}, cb); })->Error, Error::RequestNotFound);
    // Two operations know this code, so each needs the rule in its own list.
    reply("wrong_request", "Name");
    EXPECT_EQ(Call<TimerCheckInResult>([](auto cb) { API::TimerCheckIn({}, cb); })->Error, Error::WrongRequest);
    EXPECT_EQ(Call<RetentionCheckInResult>([](auto cb) { API::RetentionCheckIn({}, cb); })->Error,
              Error::WrongRequest);
}

// The reply gives an offer's kind twice, as a number and as text, and a known text wins. "gift"
// arrives with 0 and becomes free through its text; "odd" arrives with 1, has an unknown text and
// is free through the number.
TEST_F(SaveOperations, CatalogueRecordsAreSettledAfterReading) {
    fixture.Reply(200, R"({"Offers":[{"Name":"gift","strType":"free","Type":0,
                          "Items":[{"strType":"currency","Type":0,"Name":"gold","Amount":5}]},
                         {"Name":"odd","strType":"other","Type":1}]})");
    auto offers = Call<CheckForOffersResult>([](auto cb) { API::CheckForOffers({}, cb); });
    // Fatal, because the checks below index both offers.
    ASSERT_EQ(offers->Offers.size(), 2u);
    EXPECT_EQ(offers->Offers[0].Type, OfferType::free);
    EXPECT_EQ(offers->Offers[0].Items[0].Type, ItemType::currency);
    EXPECT_EQ(offers->Offers[1].Type, OfferType::free) << "an unknown text keeps the number that was read";

    // StrData is JSON inside a JSON string, parsed in a second step into Data. The text {"q":5}
    // becomes an object whose q is 5, while "not json" leaves Data null and does not spoil the
    // level beside it.
    fixture.Reply(200, R"({"Events":[{"Name":"eid","Chapters":[{"Name":"c","Levels":[
                          {"Name":"l1","StrData":"{\"q\":5}"},{"Name":"l2","StrData":"not json"}]}]}]})");
    auto events = Call<GetSpecialEventsListResult>([](auto cb) { API::GetSpecialEventsList({}, cb); });
    // at() throws if an event, chapter or level is missing, so a reply read too shallowly fails
    // the test instead of reading past the end.
    const auto& levels = events->Events.at(0).Chapters.at(0).Levels;
    EXPECT_EQ(levels.at(0).Data["q"], 5);
    EXPECT_TRUE(levels.at(1).Data.is_null());
}

}  // namespace
}  // namespace Tovaro::BaaS::testing
