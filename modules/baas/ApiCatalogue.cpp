// The catalogue service operations. The game's flows call none of them; they complete
// the backend client.
#include "modules/baas/API.h"
#include "modules/core/Utility.h"

namespace Tovaro::BaaS {

namespace {

// Shared by TakeOffer and DailyChallengeEventCheckin. Forward keeps only a span over the table,
// which is read when the reply arrives, so it must stay at namespace scope; a local array would be
// gone by then.
constexpr ErrorRule kAlreadyRequestedRules[] = {{"already_requested", std::nullopt, Error::AlreadyRequested}};
constexpr ErrorRule kRetentionCheckInRules[] = {{"wrong_request", std::nullopt, Error::WrongRequest}};

// There is no default case: play, and a value outside the enumerators, both leave the switch and
// end as "play", so the field is never empty.
std::string CheckinTypeName(DailyChallengeCheckinType type) {
    switch (type) {
    case DailyChallengeCheckinType::win: return "win";
    case DailyChallengeCheckinType::lose: return "lose";
    case DailyChallengeCheckinType::play: break;
    }
    return "play";
}

// Takes the base of both odds table requests, so the two operations send the same four fields:
// GameId, Token, TableName, Catalog. They differ only in path and result type.
Parameters OddsTableFields(const OddsTableRequest& request) {
    Parameters p = API::GameAndToken();
    p.Add("TableName", request.TableName).Add("Catalog", request.Catalog);
    return p;
}

}  // namespace

void API::CheckForOffers(const CheckForOffersRequest& request, ProcessApiCallback<CheckForOffersResult> callback) {
    Parameters p = GameAndToken();
    // The language is read once, when the call is made. SendRequest keeps these parameters for a
    // retry, so a re-sent request carries the old code even if the player has switched language
    // since.
    p.Add("Catalog", request.Catalog).Add("l", std::optional<std::string>(Utility::GetCurrentLanguageCode()));
    // SendRequest stores the request as its plain base, for the scene check alone. Fields of the
    // derived type, such as Catalog, must therefore be in the parameters by now, or they are lost.
    SendRequest<CheckForOffersResult>(Url("offer/get.php"), std::move(p), request, Forward(std::move(callback)));
}

void API::TakeOffer(const TakeOfferRequest& request, ProcessApiCallback<TakeOfferResult> callback) {
    Parameters p = GameAndToken();
    p.Add("OfferName", request.OfferName).Add("Catalog", request.Catalog);
    // The rules change a copy of the record inside the forwarded callback, after Complete has
    // tested isError. An error reply they map to AlreadyRequested has thus already filled the
    // retry slot.
    SendRequest<TakeOfferResult>(Url("player/offer/take.php"), std::move(p), request,
                                 Forward(std::move(callback), kAlreadyRequestedRules));
}

void API::GetOddsTableItems(const GetOddsTableItemsRequest& request,
                            ProcessApiCallback<GetOddsTableItemsResult> callback) {
    SendRequest<GetOddsTableItemsResult>(Url("odds_table/items.php"), OddsTableFields(request), request,
                                         Forward(std::move(callback)));
}

void API::GetOddsTableItemProbability(const GetOddsTableItemProbabilityRequest& request,
                                      ProcessApiCallback<GetOddsTableItemProbabilityResult> callback) {
    SendRequest<GetOddsTableItemProbabilityResult>(Url("odds_table/probability.php"), OddsTableFields(request),
                                                   request, Forward(std::move(callback)));
}

void API::OnSuccessPurchase(const OnSuccessPurchaseRequest& request,
                            ProcessApiCallback<OnSuccessPurchaseResult> callback) {
    Parameters p = GameAndToken();
    // The store's purchase token; the login token stays in "Token".
    p.Add("ProductId", request.ProductId).Add("Signature", request.Signature).Add("PurchaseToken", request.Token);
    // On an error reply, API::Retry posts the same ProductId, Signature and PurchaseToken again,
    // as they are held with the request.
    SendRequest<OnSuccessPurchaseResult>(Url("verify/after_purchase.php"), std::move(p), request,
                                         Forward(std::move(callback)));
}

void API::GetStraightRetentions(const GetStraightRetentionsRequest& request,
                                ProcessApiCallback<GetStraightRetentionsResult> callback) {
    // The request adds no field of its own here; it is passed on so that a scene-based reply can
    // be dropped after a scene change.
    SendRequest<GetStraightRetentionsResult>(Url("player/retention/get.php"), GameAndToken(), request,
                                             Forward(std::move(callback)));
}

void API::RetentionCheckIn(const RetentionCheckInRequest& request,
                           ProcessApiCallback<RetentionCheckInResult> callback) {
    SendRequest<RetentionCheckInResult>(Url("player/retention/checkin.php"), GameAndToken(), request,
                                        Forward(std::move(callback), kRetentionCheckInRules));
}

void API::DailyChallengesList(const DailyChallengesListRequest& request,
                              ProcessApiCallback<DailyChallengesListResult> callback) {
    Parameters p = GameAndToken();
    // The flag is sent either way, as text: true gives "1" and false gives "0", so the backend can
    // tell a refusal from a missing field.
    p.Add("Catalog", request.Catalog).Add("GetList", std::optional<std::string>(request.GetList ? "1" : "0"));
    SendRequest<DailyChallengesListResult>(Url("player/daily_challenge/get.php"), std::move(p), request,
                                           Forward(std::move(callback)));
}

void API::DailyChallengeEventCheckin(const DailyChallengeEventCheckinRequest& request,
                                     ProcessApiCallback<DailyChallengeEventCheckinResult> callback) {
    Parameters p = GameAndToken();
    // The enum goes out as its word, not its number: a Type of lose is sent as "lose".
    p.Add("Catalog", request.Catalog)
        .Add("DailyChallengeName", request.DailyChallengeName)
        .Add("Type", std::optional<std::string>(CheckinTypeName(request.Type)));
    SendRequest<DailyChallengeEventCheckinResult>(Url("player/daily_challenge/checkin.php"), std::move(p), request,
                                                  Forward(std::move(callback), kAlreadyRequestedRules));
}

void API::GetSpecialEventsList(const GetSpecialEventsListRequest& request,
                               ProcessApiCallback<GetSpecialEventsListResult> callback) {
    Parameters p = GameAndToken();
    // Catalog is handed over as the caller set it, with no default put in its place.
    p.Add("Catalog", request.Catalog);
    SendRequest<GetSpecialEventsListResult>(Url("player/special_events/get.php"), std::move(p), request,
                                            Forward(std::move(callback)));
}

}  // namespace Tovaro::BaaS
