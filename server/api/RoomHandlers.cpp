// Multiplayer rooms: joining, the check for queued events, remote calls and leaving.
// The room token names a room; only its members may check it or call into it.
#include <charconv>
#include <exception>

#include "server/Log.h"
#include "server/api/Auth.h"
#include "server/model/ClientJson.h"
#include "server/api/Endpoints.h"
#include "server/api/Replies.h"
#include "server/http/Utf8.h"

namespace server {
namespace {

constexpr std::size_t kMaxRoomNameBytes = 64;
constexpr std::size_t kMaxRoomTokenBytes = 64;
constexpr std::size_t kMaxMethodNameBytes = 64;
// ReadParams spells out this limit and the next one in its refusals (8 KiB, 32 parameters), so a
// change here needs the texts changed too.
constexpr std::size_t kMaxParamsBytes = 8 * 1024;
constexpr std::size_t kMaxParams = 32;

// The whole text has to be the number: "4x", " 4", "+4", an empty text and a value too large for
// int give nothing. "-3" is accepted, so callers check the range themselves.
std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || text.empty()) return std::nullopt;
    return value;
}

// Turns a refusal by the store into the reply the client gets. NotMember gives one answer for a
// room that does not exist and for one the caller is not in, so the reply does not tell which it
// was.
Reply Refused(RoomRefusal refusal) {
    switch (refusal) {
        case RoomRefusal::NotMember:
            return Wrong("Room", "no such room, or you are not in it");
        case RoomRefusal::Full:
            return Failure("full", "RoomName", "the room has all its players");
        case RoomRefusal::OtherSize:
            return Wrong("MaxPlayers", "the room was made for another number of players");
        case RoomRefusal::QueueFull:
            return Failure(errors::kTooLarge, "Room", "the receivers have too many calls waiting; send again later");
        case RoomRefusal::Unavailable:
            return Failure(errors::kServerError, "", "the rooms cannot be reached; try again", 503);
        case RoomRefusal::NoRandomness:
            // Leaves the switch for the 500 below, which also answers a value outside the listed
            // ones.
            break;
    }
    return Failure(errors::kServerError, "", "no randomness for a room token", 500);
}

// Runs `make`, which answers through `done`. The store may answer on its own thread, where
// nothing would catch a library failure (JSON) while a reply is made: it is caught here
// and answered. The router's `done` answers once, whichever of its copies is called.
template <class F>
void Guarded(std::string_view path, const ReplyDone& done, F&& make) {
    try {
        make();
        // A normal return means that `make` has answered or has passed `done` on to later work, so
        // nothing is sent here. Without this return every good call would go on to the error reply
        // below.
        return;
    } catch (const std::exception& e) {
        Log::Error("handler {} failed: {}", path, e.what());
    } catch (...) {
        Log::Error("handler {} failed", path);
    }
    done(Failure(errors::kServerError, "", "the request could not be handled", 500));
}

// The store's completion: a refusal's reply, or what `make` answers with the result.
template <class T, class F>
RoomDone<T> Answering(std::string_view path, ReplyDone done, F make) {
    // `make` gets `done` by reference and may copy it to answer later, as JoinRoom does. Work put
    // off like that runs outside this Guarded and needs one of its own.
    return [path, done = std::move(done), make = std::move(make)](RoomOutcome<T> outcome) mutable {
        Guarded(path, done, [&] {
            if (auto* refusal = std::get_if<RoomRefusal>(&outcome)) return done(Refused(*refusal));
            make(std::move(std::get<T>(outcome)), done);
        });
    };
}

// The login token's account and the room it names; a refusal when either is missing.
struct Caller {
    std::int64_t accountId = 0;
    // A view into the request's fields, valid no longer than the request itself.
    std::string_view room;
};
// Checks the login first, then that a room is named. Whether the account belongs to that room is
// not decided here: the handlers pass both values to the store, which can refuse with NotMember.
std::variant<Caller, Reply> Identify(const Request& request, ApiContext& context) {
    auto auth = Authenticate(request, context);
    if (!auth.session) return auth.refusal;
    const auto room = request.FieldOr("Room");
    if (room.empty()) return Missing("Room");
    // An over-long token names no room; say so without looking.
    if (room.size() > kMaxRoomTokenBytes) return Refused(RoomRefusal::NotMember);
    return Caller{auth.session->accountId, room};
}

Reply JoinedReply(const JoinedRoom& room) {
    Json players = Json::array();
    for (const auto& p : room.players) players.push_back(ToJson(p));
    Json out = Json::object();
    out["MaxPlayers"] = room.maxPlayers;
    out["Token"] = room.token;
    out["Name"] = room.name;
    out["isOpen"] = room.isOpen;
    out["Players"] = std::move(players);
    out["isMasterClient"] = room.isMaster;
    return Success(out);
}

// Checks the game, the login and the fields before it reads the account, so a malformed request
// costs no account lookup. The account is read on the calling thread; the join itself answers
// through the completion given to JoinAsync.
void JoinRoom(const Request& request, ApiContext& context, ReplyDone done) {
    if (auto refusal = CheckGame(request, context)) return done(std::move(*refusal));
    auto auth = Authenticate(request, context);
    if (!auth.session) return done(std::move(auth.refusal));

    RoomJoin wanted;
    const auto maxText = request.FieldOr("MaxPlayers");
    if (maxText.empty()) return done(Missing("MaxPlayers"));
    const auto maxPlayers = ParseInt(maxText);
    // The order matters: an unreadable number is caught before it is dereferenced. With a limit of
    // 8, "2" and "8" pass, while "1", "9" and "2.5" are refused.
    if (!maxPlayers || *maxPlayers < 2 || *maxPlayers > context.config.rooms.maxPlayersLimit)
        return done(Wrong("MaxPlayers", "MaxPlayers must be a whole number from 2 to " +
                                            std::to_string(context.config.rooms.maxPlayersLimit)));
    wanted.maxPlayers = *maxPlayers;
    // The name is optional: absent or empty, it leaves wanted.name as RoomJoin sets it. Factor
    // below works the same way.
    if (const auto name = request.FieldOr("RoomName"); !name.empty()) {
        if (name.size() > kMaxRoomNameBytes) return done(Wrong("RoomName", "RoomName is too long"));
        if (HasControlCharacters(name)) return done(Wrong("RoomName", "RoomName holds control characters"));
        wanted.name = std::string(name);
    }
    if (const auto factor = request.FieldOr("Factor"); !factor.empty()) {
        const auto value = ParseInt(factor);
        if (!value || (*value != 1 && *value != 2)) return done(Wrong("Factor", "Factor must be 1 or 2"));
        wanted.factor = *value;
    }

    auto account = context.storage.FindAccount(auth.session->accountId);
    // Two layers: an empty outer value means that storage failed, an empty inner one that the read
    // worked but found no such account.
    if (!account) return done(StorageFailure());
    if (!*account) return done(Wrong("Token", "the login token's account is gone"));
    const Account& a = **account;
    wanted.player = RoomPlayer{a.id, a.baseId, a.displayName, a.avatar, a.rank, false};

    // baseId is copied into the completion because `a` refers to a local of this function, which
    // may have returned by the time the store answers. context is captured by reference and has to
    // outlive the join.
    context.rooms->JoinAsync(
        wanted, Answering<JoinedRoom>(request.path, std::move(done), [&context, path = std::string_view(request.path),
                                                                      baseId = a.baseId](JoinedRoom room,
                                                                                         const ReplyDone& done) {
            // Who met whom: a later win between the two is only believed after a shared
            // room. The join stands even if this cannot be kept (the store logs why); only
            // that win is lost. It waits on storage, so not on the rooms' own thread.
            if (!context.config.social || room.players.size() < 2) return done(JoinedReply(room));
            // Owns the room and a copy of `done`, since blockingWork may run it after this
            // completion has returned and its parameters are gone.
            auto meet = [&context, path, baseId, room = std::move(room), done] {
                // Needed although Answering has a Guarded already: that one may have ended before
                // blockingWork gets to this, and an exception would then leave the client without
                // a reply.
                Guarded(path, done, [&] {
                    // Records the pairs that include the joining player. When A joins B and C,
                    // that is A-B and A-C; B-C is not recorded by this join. The reply goes out
                    // after the loop, so a client that has it can rely on the attempts having been
                    // made.
                    for (const auto& p : room.players)
                        if (p.baseId != baseId) context.config.social->RecordMeeting(baseId, p.baseId, context.now());
                    done(JoinedReply(room));
                });
            };
            // Without blockingWork the meetings are recorded right here, on the thread that runs
            // the completion.
            if (context.config.blockingWork) return context.config.blockingWork(std::move(meet));
            meet();
        }));
}

// Fetches the caller's queued events from the store and passes them on in the order the store gave
// them. With nothing queued the reply still has "RPCs", as an empty array.
void CheckRoom(const Request& request, ApiContext& context, ReplyDone done) {
    if (auto refusal = CheckGame(request, context)) return done(std::move(*refusal));
    auto caller = Identify(request, context);
    if (auto* refusal = std::get_if<Reply>(&caller)) return done(std::move(*refusal));
    const auto& [accountId, room] = std::get<Caller>(caller);
    context.rooms->CheckAsync(
        room, accountId,
        Answering<std::vector<RoomEvent>>(request.path, std::move(done),
                                          [](std::vector<RoomEvent> events, const ReplyDone& done) {
                                              Json items = Json::array();
                                              for (auto& e : events)
                                                  items.push_back(Json{{"Type", std::move(e.type)},
                                                                       {"Value", std::move(e.value)}});
                                              done(Success(Json{{"RPCs", std::move(items)}}));
                                          }));
}

// A plain success once the store took the call or the leave.
RoomDone<std::monostate> Sent(std::string_view path, ReplyDone done) {
    // The store has no result to hand over here, hence monostate: a refusal is answered by
    // Answering, anything else with an empty success.
    return Answering<std::monostate>(path, std::move(done), [](std::monostate, const ReplyDone& done) { done(Success()); });
}

// "Params" is {"Types": [...], "Values": [...]}, two lists of texts of the same length.
std::variant<Json, Reply> ReadParams(std::string_view text) {
    // The checks run from cheap to costly, and the size is checked before parsing, so an oversized
    // text is not parsed at all. Returns the whole object; ManualCall takes the two lists out of
    // it and ignores other keys.
    if (text.empty()) return Missing("Params");
    if (text.size() > kMaxParamsBytes) return Failure(errors::kTooLarge, "Params", "Params is larger than 8 KiB");
    Json params = ParseClientJson(text);
    if (!params.is_object()) return Wrong("Params", "Params must be a JSON object");
    const auto types = params.find("Types");
    const auto values = params.find("Values");
    if (types == params.end() || values == params.end() || !types->is_array() || !values->is_array())
        return Wrong("Params", "Params needs the arrays Types and Values");
    if (types->size() != values->size()) return Wrong("Params", "Types and Values differ in length");
    // The lengths are equal by now, so this bounds both lists, and the loop below can use one
    // index for both. Two empty lists pass: a call without parameters.
    if (types->size() > kMaxParams) return Wrong("Params", "a call takes at most 32 parameters");
    for (std::size_t i = 0; i < types->size(); ++i) {
        if (!(*types)[i].is_string() || !(*values)[i].is_string())
            return Wrong("Params", "Types and Values hold texts only");
    }
    return params;
}

// Checks the caller and each field before the store is involved, so a refused call leaves nothing
// queued. What the receivers get is a new object built from the checked parts, not the text the
// client sent.
void ManualCall(const Request& request, ApiContext& context, ReplyDone done) {
    auto caller = Identify(request, context);
    if (auto* refusal = std::get_if<Reply>(&caller)) return done(std::move(*refusal));
    const auto& [accountId, room] = std::get<Caller>(caller);

    const auto method = request.FieldOr("MethodName");
    if (method.empty()) return done(Missing("MethodName"));
    if (method.size() > kMaxMethodNameBytes || HasControlCharacters(method))
        return done(Wrong("MethodName", "MethodName must be a short name"));
    const auto receiversText = request.FieldOr("Receivers");
    if (receiversText.empty()) return done(Missing("Receivers"));
    Receivers receivers;
    // The match is exact: "all" or "others" in lower case is refused. `receivers` has no value
    // until one of the two branches sets it, and the last branch returns.
    if (receiversText == "All")
        receivers = Receivers::All;
    else if (receiversText == "Others")
        receivers = Receivers::Others;
    else
        return done(Wrong("Receivers", "Receivers is All or Others"));
    auto params = ReadParams(request.FieldOr("Params"));
    if (auto* refusal = std::get_if<Reply>(&params)) return done(std::move(*refusal));
    Json& p = std::get<Json>(params);

    Json received = Json::object();
    // MethodName "Hit" with Params {"Types":["int"],"Values":["5"]} becomes an object with psv
    // ["5"], pst ["int"] and m "Hit". Moving the lists empties them in `p`, which is not read
    // again.
    received["psv"] = std::move(p["Values"]);
    received["pst"] = std::move(p["Types"]);
    received["m"] = method;
    // The object travels as text; the store is given the sender's account and the receivers, and
    // is left to work out who gets it.
    context.rooms->CallAsync(room, accountId, receivers, received.dump(), Sent(request.path, std::move(done)));
}

void Disconnect(const Request& request, ApiContext& context, ReplyDone done) {
    auto caller = Identify(request, context);
    if (auto* refusal = std::get_if<Reply>(&caller)) return done(std::move(*refusal));
    const auto& [accountId, room] = std::get<Caller>(caller);
    context.rooms->LeaveAsync(room, accountId, Sent(request.path, std::move(done)));
}

}  // namespace

// Paths are compared in full with Request::path, so they are written without "/api/".
void RegisterRoomEndpoints(Router& router) {
    router.AddAsync("network/join_room.php", JoinRoom);
    router.AddAsync("network/rpc/check.php", CheckRoom);
    router.AddAsync("network/rpc/manual.php", ManualCall);
    router.AddAsync("network/rpc/disconnect.php", Disconnect);
}

}  // namespace server
