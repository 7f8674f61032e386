// The cloud save (one merged payload and one version per player) and the account saves
// kept by slot.
#include <charconv>
#include <cstdint>
#include <limits>

#include "server/api/Endpoints.h"
#include "server/api/PlayerCaller.h"
#include "server/api/Replies.h"
#include "server/model/CloudSavePayload.h"

namespace server {
namespace {

constexpr std::size_t kMaxSlotValueBytes = 48 * 1024;
constexpr std::size_t kMaxSaveKeyBytes = 64;

// Accepts 0 to 2147483646 and nothing around the digits. The largest 32-bit value is left out, so
// an accepted version plus one still fits a 32-bit integer.
std::optional<std::int64_t> ParseVersion(std::string_view text) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (v < 0 || v >= std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return v;
}

// Checks the caller and the fields here, then leaves the merge and the version check to the
// store's write. The reply is sent from the completion, once the outcome is known.
void SyncSave(const Request& request, ApiContext& context, ReplyDone done) {
    auto checked = CheckPlayerCaller(request, context);
    if (auto* refusal = std::get_if<Reply>(&checked)) return done(std::move(*refusal));
    auto& caller = std::get<PlayerCaller>(checked);

    const auto value = request.Field("Value");
    // An empty Value counts as missing here, whereas UpdateAccountSave accepts one.
    if (!value || value->empty()) return done(Missing("Value"));
    const auto verText = request.FieldOr("Ver");
    if (verText.empty()) return done(Missing("Ver"));
    const auto ver = ParseVersion(verText);
    if (!ver) return done(Wrong("Ver", "Ver must be a whole number from 0"));
    if (value->size() > kMaxSaveValueBytes)
        return done(Failure(errors::kTooLarge, "Value", "Value is larger than 48 KiB"));
    if (auto problem = CheckSavePayload(*value)) return done(Wrong("Value", *problem));
    // Optional: the client's key for this save, the same when it sends it again.
    const auto key = request.FieldOr("SaveKey");
    if (!key.empty())
        if (auto refusal = CheckName(request, "SaveKey", kMaxSaveKeyBytes)) return done(std::move(*refusal));

    // The client sends the version it last got back plus one; nothing stored yet
    // accepts any version (a device that has never synchronised sends 0). The merge runs
    // in the write's transaction, after this handler has returned.
    auto tooLarge = std::make_shared<bool>(false);
    // Holds its own copy of the value, because the view points into the request and this runs
    // after the handler has returned. Returning nothing refuses the write; tooLarge tells the
    // completion that the size was the reason.
    auto merge = [tooLarge, value = std::string(*value)](
                     const std::optional<CloudSave>& current) -> std::optional<std::string> {
        std::string merged =
            MergeSavePayload(current ? std::optional<std::string>(current->payload) : std::nullopt, value);
        // The limit is on the merged result, so a Value that passed its own size check can still
        // be refused here when much is stored already.
        if (merged.size() > kMaxStoredPayloadBytes) {
            *tooLarge = true;
            return std::nullopt;
        }
        return merged;
    };
    // The first version is the one the save must be based on, the second the one it gets. Ver 8
    // replaces version 7 and is answered with 8. Ver 0 names -1 as its base, which no save written
    // here can have, as ParseVersion refuses negative numbers; it therefore fits a player with
    // nothing stored.
    caller.store.StoreCloudSaveAsync(
        caller.accountId, *ver - 1, *ver, std::move(merge), context.now(), std::string(key),
        [tooLarge, ver = *ver, done = std::move(done)](Expected<CloudSaveOutcome> stored) {
            if (!stored) return done(StorageFailure());
            switch (*stored) {
            case CloudSaveOutcome::Saved:
            // A repeated save is answered like a new one, with the same Ver, so a client that lost
            // the first reply can simply send again.
            case CloudSaveOutcome::Repeated: break;
            case CloudSaveOutcome::WrongVersion:
                return done(Wrong("Ver", "the save is not based on the version the service holds; load it first"));
            case CloudSaveOutcome::Refused:
                return done(Failure(errors::kTooLarge, "Value",
                                    *tooLarge ? "the saved data would grow beyond 512 KiB" : "the save was refused"));
            }
            Json out = Json::object();
            out["Ver"] = ver;
            done(Success(out));
        });
}

Reply SyncLoad(const Request& request, ApiContext& context) {
    auto checked = CheckPlayerCaller(request, context);
    if (auto* refusal = std::get_if<Reply>(&checked)) return *refusal;
    auto& caller = std::get<PlayerCaller>(checked);
    auto save = caller.store.LoadCloudSave(caller.accountId);
    // An empty outer value is a storage failure, an empty inner one a player who has not saved
    // yet. The two must stay apart: a client told "missing" during an outage could take its cloud
    // save for gone.
    if (!save) return StorageFailure();
    if (!*save) return Failure(errors::kMissing, "", "this player has no saved data yet");
    Json out = Json::object();
    out["Value"] = (*save)->payload;
    out["Ver"] = (*save)->version;
    return Success(out);
}

// Unlike SyncSave this has no version to compare and merges nothing: the value goes to the store
// under the slot named by Type as it was sent.
void UpdateAccountSave(const Request& request, ApiContext& context, ReplyDone done) {
    auto checked = CheckPlayerCaller(request, context);
    if (auto* refusal = std::get_if<Reply>(&checked)) return done(std::move(*refusal));
    auto& caller = std::get<PlayerCaller>(checked);
    if (auto refusal = CheckName(request, "Type")) return done(std::move(*refusal));
    const auto value = request.Field("Value");
    if (!value) return done(Missing("Value"));
    if (value->size() > kMaxSlotValueBytes)
        return done(Failure(errors::kTooLarge, "Value", "Value is larger than 48 KiB"));
    // Type and Value are copied into strings because they are views into the request and the write
    // may finish after this handler has returned.
    caller.store.PutSlotSaveAsync(caller.accountId, std::string(request.FieldOr("Type")), std::string(*value),
                                  context.now(), [done = std::move(done)](Expected<Done> put) {
                                      done(put ? Success() : StorageFailure());
                                  });
}

Reply GetAccountSave(const Request& request, ApiContext& context) {
    auto checked = CheckPlayerCaller(request, context);
    if (auto* refusal = std::get_if<Reply>(&checked)) return *refusal;
    auto& caller = std::get<PlayerCaller>(checked);
    if (auto refusal = CheckName(request, "Type")) return *refusal;
    // Takes the slot by the same Type that UpdateAccountSave stored it under.
    auto save = caller.store.GetSlotSave(caller.accountId, request.FieldOr("Type"));
    if (!save) return StorageFailure();
    if (!*save) return Failure(errors::kMissing, "Type", "nothing is saved in this slot");
    Json out = Json::object();
    out["Value"] = (*save)->value;
    out["LastUpdated"] = IsoUtc((*save)->updatedAt);
    return Success(out);
}

}  // namespace

void RegisterSaveEndpoints(Router& router) {
    router.AddAsync("sync/save.php", SyncSave);
    router.Add("sync/load.php", SyncLoad);
    router.AddAsync("player/save/update.php", UpdateAccountSave);
    router.Add("player/save/get.php", GetAccountSave);
}

}  // namespace server
