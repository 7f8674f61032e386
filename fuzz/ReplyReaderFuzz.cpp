// The game client's reply reader: whatever a backend (or something posing as one) sends
// back becomes a record or a reported failure, for every record shape the game reads.
#include <cstdint>
#include <string>

#include "modules/baas/AccountRecords.h"
#include "modules/baas/CatalogueRecords.h"
#include "modules/baas/GlobalSettingsRecords.h"
#include "modules/baas/LoginRecords.h"
#include "modules/baas/NetworkRecords.h"
#include "modules/baas/QuestionRecords.h"
#include "modules/baas/ReplyReader.h"
#include "modules/baas/SaveRecords.h"

namespace {

using namespace Tovaro::BaaS;

// Runs one reader out of the pack. The fold goes through the types from left to right while i
// counts them, and only the type at pick modulo the pack's size is read. With the 21 types below,
// a pick of 25 gives 4, which is GetGlobalSettingsResult.
template <typename... Records>
void ReadAs(unsigned pick, const platform::HttpResponse& response) {
    unsigned i = 0;
    ((i++ == pick % sizeof...(Records) ? (void)ReadReply<Records>(response, "fuzz") : (void)0), ...);
}

}  // namespace

// The first byte steers the run and the rest is the reply's body. A first byte of 0x85 means
// status 500 and record 5, GetQuestionsResult.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty input has no steering byte; a single byte is enough and gives an empty body.
    if (size < 1) return 0;
    platform::HttpResponse response;
    response.status = (data[0] & 0x80) != 0 ? 500 : 200;
    response.body.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    // Adding or moving a type here changes which record an existing input reaches.
    ReadAs<LoginResult, LogoutResult, GetAccountInfoResult, UpdateDisplayNameResult, GetGlobalSettingsResult,
           GetQuestionsResult, SynchronizerSaveResult, SynchronizerLoadResult, GetAccountSaveResult,
           UpdatePlayerDataResult, GetPlayerDataResult, StartTimerResult, TimerCheckInResult, JoinRoomResult,
           RPCCheckResult, ManualRPCResult, CheckForOffersResult, GetOddsTableItemsResult,
           GetStraightRetentionsResult, DailyChallengesListResult, GetSpecialEventsListResult>(data[0] & 0x7F,
                                                                                               response);
    return 0;
}
