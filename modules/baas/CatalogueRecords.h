/*
 * Carries the catalogue operations' data: requests hold what the caller asks for, results what the
 * reply brought. Each result names itself through TypeName, and those with fields of their own
 * call result::Read first, so the common error fields are filled as well. Nested records have a
 * Read too, which lets one call on a result fill the whole tree below it. The keys are spelled out
 * as text there, so renaming a member does not change the key. The Read methods defined outside
 * this header also settle a Type or parse nested JSON.
 */
#pragma once
// Request and result records of the catalogue services: offers, odds tables, the
// purchase report, retention check-ins, daily challenges and special events.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "modules/baas/Request.h"
#include "modules/baas/Result.h"

namespace Tovaro::BaaS {

// ItemType and OfferType are cast straight from the number under "Type", so their values must stay
// as the backend sends them.
enum class ItemType : int32_t { item = 0, currency = 1 };
enum class OfferType : int32_t { offer = 0, free = 1 };
// Not read by any record here; it only travels in the check-in request, where play is the default.
enum class DailyChallengeCheckinType : int32_t { play = 0, win = 1, lose = 2 };

struct Item {
    ItemType Type = ItemType::item;
    std::string strType;  // "item" or "currency" as sent; decides Type when it is one of them
    std::string Name;

    void Read(JsonFields& f);
};

// Read hides Item's and is not virtual, so an item has to be read as an OfferItem. Through an Item
// reference, Amount and Price would be left alone.
struct OfferItem : Item {
    int32_t Amount = 0;
    float Price = 0;

    void Read(JsonFields& f);
};

// Adds nothing, but inherits Item's Read and with it the rule that strType decides Type.
struct OddsTableItem : Item {};

struct Offer {
    std::string Name;
    std::string DisplayName;
    std::string strType;  // "offer" or "free" as sent; decides Type when it is one of them
    OfferType Type = OfferType::offer;
    float Price = 0;
    std::vector<OfferItem> Items;
    // A span counted from the reply, not a point in time, and nothing here counts it down.
    int32_t remainingSeconds = 0;

    void Read(JsonFields& f);
};

struct DailyChallengeEventData {
    std::string RaceType;
    std::string CarType;
    float Distance = 0;
    std::string LevelType;
    std::string TimingType;

    void Read(JsonFields& f) {
        f("RaceType", RaceType)("CarType", CarType)("Distance", Distance)("LevelType", LevelType)(
            "TimingType", TimingType);
    }
};

// The flat fields describe the event and its prize, while the race itself sits in a nested object
// under "Data" with its own Read.
struct DailyChallengeEvent {
    std::string Name;
    std::string DisplayName;
    bool IsVisible = false;
    int32_t PrizeAmount = 0;
    std::string PrizeCurrency;
    DailyChallengeEventData Data;

    void Read(JsonFields& f) {
        f("Name", Name)("DisplayName", DisplayName)("IsVisible", IsVisible)("PrizeAmount", PrizeAmount)(
            "PrizeCurrency", PrizeCurrency)("Data", Data);
    }
};

// The level's content arrives as JSON text within the JSON reply and takes a second parse. Only
// Name and StrData are read from the reply; Data is rebuilt from StrData on every Read, so
// changing StrData by hand leaves Data as it was.
struct SpecialEventChapterLevelData {
    std::string Name;
    std::string StrData;  // JSON text
    Json Data;            // StrData parsed once the reply is read; null when it is no JSON

    void Read(JsonFields& f);
};

// The middle of the tree: events hold chapters and chapters hold levels, so reading Levels here
// also runs each level's second parse.
struct SpecialEventChapterData {
    std::string Name;
    std::vector<SpecialEventChapterLevelData> Levels;
    int32_t OpenDay = 0;

    void Read(JsonFields& f) { f("Name", Name)("Levels", Levels)("OpenDay", OpenDay); }
};

struct SpecialEventData {
    bool IsDisabled = false;
    std::string Name;
    std::string Title;
    std::vector<SpecialEventChapterData> Chapters;

    void Read(JsonFields& f) { f("IsDisabled", IsDisabled)("Name", Name)("Title", Title)("Chapters", Chapters); }
};

struct CheckForOffersRequest : request {
    std::optional<std::string> Catalog;
};

struct TakeOfferRequest : request {
    std::optional<std::string> Catalog;
    std::optional<std::string> OfferName;
};

// Shared by the two odds-table requests, which differ in type only and name a table by the same
// two fields.
struct OddsTableRequest : request {
    std::optional<std::string> Catalog;
    std::optional<std::string> TableName;
};
struct GetOddsTableItemsRequest : OddsTableRequest {};
struct GetOddsTableItemProbabilityRequest : OddsTableRequest {};

struct OnSuccessPurchaseRequest : request {
    std::optional<std::string> ProductId;
    // Not the player's login token, which other requests send under "Token"; hence the different
    // key.
    std::optional<std::string> Token;  // the store's purchase token, sent as "PurchaseToken"
    std::optional<std::string> Signature;
};

struct GetStraightRetentionsRequest : request {};
struct RetentionCheckInRequest : request {};

struct DailyChallengesListRequest : request {
    std::optional<std::string> Catalog;
    // Off unless the caller asks for it.
    bool GetList = false;
};

struct DailyChallengeEventCheckinRequest : request {
    std::optional<std::string> Catalog;
    std::optional<std::string> DailyChallengeName;
    DailyChallengeCheckinType Type = DailyChallengeCheckinType::play;
};

struct GetSpecialEventsListRequest : request {
    std::optional<std::string> Catalog;
};

// Read hides result's own, so the base call is what fills isError and the error fields. Without it
// a failed reply would look like a success with no offers.
struct CheckForOffersResult : result {
    static constexpr std::string_view TypeName = "CheckForOffersResult";
    std::vector<Offer> Offers;
    void Read(JsonFields& f) {
        result::Read(f);
        f("Offers", Offers);
    }
};

// Has no fields of its own and uses the inherited Read, so the common error fields are all it can
// report.
struct TakeOfferResult : result {
    static constexpr std::string_view TypeName = "TakeOfferResult";
};

struct GetOddsTableItemsResult : result {
    static constexpr std::string_view TypeName = "GetOddsTableItemsResult";
    std::vector<OddsTableItem> Items;
    void Read(JsonFields& f) {
        result::Read(f);
        f("Items", Items);
    }
};

struct GetOddsTableItemProbabilityResult : result {
    static constexpr std::string_view TypeName = "GetOddsTableItemProbabilityResult";
    // The member takes the name of the Item record, so inside this struct a plain Item means the
    // member, not the type.
    OddsTableItem Item;
    void Read(JsonFields& f) {
        result::Read(f);
        f("Item", Item);
    }
};

struct OnSuccessPurchaseResult : result {
    static constexpr std::string_view TypeName = "OnSuccessPurchaseResult";
};

struct GetStraightRetentionsResult : result {
    static constexpr std::string_view TypeName = "GetStraightRetentionsResult";
    int32_t Count = 0;
    bool CanCheckIn = false;
    // Relative to the reply, like the offers' remainingSeconds, so a countdown has to start from
    // the moment it arrived.
    int32_t NextCheckInSeconds = 0;
    void Read(JsonFields& f) {
        result::Read(f);
        f("Count", Count)("CanCheckIn", CanCheckIn)("NextCheckInSeconds", NextCheckInSeconds);
    }
};

struct RetentionCheckInResult : result {
    static constexpr std::string_view TypeName = "RetentionCheckInResult";
};

struct DailyChallengesListResult : result {
    static constexpr std::string_view TypeName = "DailyChallengesListResult";
    int32_t IntervalSeconds = 0;
    bool CanAttend = false;
    int32_t RemainingTime = 0;
    // Held by value, so an event that was not filled in shows as an empty Name, not as a null.
    DailyChallengeEvent CurrentEvent;
    std::vector<DailyChallengeEvent> Events;
    void Read(JsonFields& f) {
        result::Read(f);
        f("IntervalSeconds", IntervalSeconds)("CanAttend", CanAttend)("RemainingTime", RemainingTime)(
            "CurrentEvent", CurrentEvent)("Events", Events);
    }
};

struct DailyChallengeEventCheckinResult : result {
    static constexpr std::string_view TypeName = "DailyChallengeEventCheckinResult";
};

// The root of the special-event tree: reading Events fills chapters and levels too, down to each
// level's parsed Data.
struct GetSpecialEventsListResult : result {
    static constexpr std::string_view TypeName = "GetSpecialEventsListResult";
    std::vector<SpecialEventData> Events;
    void Read(JsonFields& f) {
        result::Read(f);
        f("Events", Events);
    }
};

}  // namespace Tovaro::BaaS
