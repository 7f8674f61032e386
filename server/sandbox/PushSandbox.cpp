/*
 * Answers form posts on two paths and records outgoing messages, turning tokens and device names
 * into digests before the store sees them. A client registers first, then asks for messages with
 * its token and the last id it has seen. Send is the other entrance: it writes the rows that a
 * later fetch reads, so the two sides meet only in the store. Store failures are logged in both,
 * but become a 500 reply over HTTP and an Unavailable outcome in Send.
 */
#include "server/sandbox/PushSandbox.h"

#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>
#include <variant>

#include "server/Log.h"
#include "server/crypto/SecureRandom.h"
#include "server/crypto/Digest.h"
#include "server/http/FormParser.h"
#include "server/http/Utf8.h"

namespace server::sandbox {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::size_t kMaxDeviceBytes = 256;

Reply JsonReply(const Json& j, int status = 200) {
    // The replace handler writes U+FFFD for invalid UTF-8; the default handler would throw out of
    // the request instead.
    return Reply{status, j.dump(-1, ' ', false, Json::error_handler_t::replace), {}};
}

// Errors as the push client reads them: a code word and a message.
Reply PushError(int status, std::string_view code, std::string_view message) {
    Json e = Json::object();
    e["code"] = code;
    e["message"] = message;
    return JsonReply(Json{{"error", std::move(e)}}, status);
}

Reply StoreFailed(const std::string& what) {
    Log::Error("sandbox push service: " + what);
    return PushError(500, "internal", "The push service failed; retry later");
}

std::string Digest(std::string_view secret) { return ToHex(Sha256(secret)); }

// When a name is repeated the first value wins. The view points into `fields`, which must outlive
// it.
std::optional<std::string_view> Field(const FormFields& fields, std::string_view name) {
    for (const auto& [k, v] : fields)
        if (k == name) return std::string_view(v);
    return std::nullopt;
}

}  // namespace

Expected<std::unique_ptr<PushSandbox>> PushSandbox::Open(const std::filesystem::path& file) {
    auto store = PushStore::Open(file);
    if (!store) return StoreError{store.Error()};
    return std::unique_ptr<PushSandbox>(new PushSandbox(std::move(*store)));
}

PushSandbox::PushSandbox(std::unique_ptr<PushStore> store) : store_(std::move(store)) {
    // The default clock. Registration times and message times both read it, so a replacement moves
    // both.
    now = [] {
        return static_cast<std::int64_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    };
}

Reply PushSandbox::HandleHttp(std::string_view method, std::string_view target, std::string_view body) {
    // Without a '?' find gives npos and substr keeps the whole target. A query string is ignored:
    // parameters are read from the body alone.
    std::string_view path = target.substr(0, target.find('?'));
    if (path.substr(0, kPrefix.size()) != kPrefix) return PushError(404, "not_found", "No such push service path");
    path.remove_prefix(kPrefix.size());
    if (path != "register" && path != "messages") return PushError(404, "not_found", "No such push service path");
    if (method != "POST") return PushError(405, "invalid_argument", "The push service answers form posts only");
    // Checked before parsing, so an oversized body costs no parsing work.
    if (body.size() > kMaxBodyBytes) return PushError(413, "invalid_argument", "The request is too large");
    auto parsed = ParseForm(body);
    if (auto* error = std::get_if<FormError>(&parsed)) return PushError(400, "invalid_argument", error->problem);
    const FormFields& fields = std::get<FormFields>(parsed);

    if (path == "register") {
        // A device keeps its token while it offers it back; otherwise it gets a new one.
        const auto device = Field(fields, "device").value_or("");
        if (device.empty() || device.size() > kMaxDeviceBytes || HasControlCharacters(device))
            return PushError(400, "invalid_argument", "device names the device in 1 to 256 printable bytes");
        const std::string deviceHash = Digest(device);
        // An offered token is kept only if it is this very device's current one. A missing, empty,
        // outdated or other device's token falls through to a new one, so a client can always send
        // what it holds and store what comes back.
        if (const auto held = Field(fields, "token"); held && !held->empty()) {
            auto current = store_->IsCurrent(deviceHash, Digest(*held));
            if (!current) return StoreFailed(current.Error());
            if (*current) return JsonReply(Json{{"token", *held}, {"renewed", false}});
        }
        auto token = NewToken();
        if (!token) return PushError(500, "internal", "The push service has no randomness for a token");
        // Replaces the device's earlier token, which from here on gets 404 from messages and
        // Unregistered from Send. The store gets only the digest; the token itself leaves in the
        // reply alone.
        auto put = store_->Register(deviceHash, Digest(*token), now());
        if (!put) return StoreFailed(put.Error());
        return JsonReply(Json{{"token", *token}, {"renewed", true}});
    }

    // messages
    const auto token = Field(fields, "token").value_or("");
    if (token.empty()) return PushError(400, "invalid_argument", "token is required");
    // A missing or empty `after` stays 0, which asks for messages from the first one on.
    std::int64_t after = 0;
    if (const auto text = Field(fields, "after"); text && !text->empty()) {
        auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), after);
        // The end check refuses trailing text such as "12x", which from_chars alone would read as
        // 12. It also accepts a minus sign, hence the test for negatives.
        if (ec != std::errc{} || end != text->data() + text->size() || after < 0)
            return PushError(400, "invalid_argument", "after is a message id");
    }
    const std::string hash = Digest(token);
    auto registered = store_->IsRegistered(hash);
    if (!registered) return StoreFailed(registered.Error());
    // Tested separately so that a replaced token gets an error the client can act on by
    // registering again, not an empty list that looks like no news.
    if (!*registered) return PushError(404, "unregistered", "The token is not registered");
    // One reply carries at most 100 messages. With 250 waiting, a client passing the last id it
    // received as `after` gets 100, 100 and then 50.
    auto list = store_->MessagesFor(hash, after, kMaxMessagesPerFetch);
    if (!list) return StoreFailed(list.Error());
    Json messages = Json::array();
    for (const auto& m : *list) {
        Json one = Json::object();
        one["id"] = m.id;
        one["from"] = m.from;
        one["type"] = m.type;
        // Parsing with exceptions off yields a discarded value on bad text. That is not an object,
        // so the client gets {} and the rest of the message still arrives.
        Json data = Json::parse(m.dataJson, nullptr, false);
        one["data"] = data.is_object() ? data : Json::object();
        one["notification"] = Json{{"title", m.title}, {"body", m.body}};
        one["sentAt"] = m.sentAt;
        messages.push_back(std::move(one));
    }
    return JsonReply(Json{{"messages", std::move(messages)}});
}

// Unregistered covers an empty token as well as one no device holds now, while Unavailable means
// the store failed and says nothing about the token.
PushOutcome PushSandbox::Send(const PushMessage& message) {
    if (message.token.empty()) return PushOutcome::Unregistered;
    const std::string hash = Digest(message.token);
    auto registered = store_->IsRegistered(hash);
    if (!registered) {
        Log::Error("sandbox push service: " + registered.Error());
        return PushOutcome::Unavailable;
    }
    if (!*registered) return PushOutcome::Unregistered;
    Json data = Json::object();
    for (const auto& [k, v] : message.data) data[k] = v;
    // The leading 0 is only a placeholder id: AddMessage does not bind it, and SQLite assigns the
    // real one.
    PushRecord record{0,
                      hash,
                      message.from,
                      message.type,
                      data.dump(-1, ' ', false, Json::error_handler_t::replace),
                      message.title,
                      message.body,
                      now()};
    auto added = store_->AddMessage(record);
    if (!added) {
        Log::Error("sandbox push service: " + added.Error());
        return PushOutcome::Unavailable;
    }
    return PushOutcome::Sent;
}

}  // namespace server::sandbox
