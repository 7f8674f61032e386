/*
 * Runs a small state machine over HTTP: SetHandlers moves it from Idle to Waiting, Pump counts the
 * wait down and starts a registration or a fetch, and the completion returns it to Waiting with
 * the next delay. Pump starts requests only in Waiting, so one is in flight at a time. The token
 * and the last message id are shared by both requests and kept in the state file across runs.
 */
#include "platform/push/SandboxPushMessaging.h"

#include <algorithm>

#include "platform/DeviceId.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/PrivateFile.h"
#include "platform/Profile.h"
#include "platform/SandboxUrl.h"

namespace platform::push {
namespace {

// A missing key, a value of another type and a non-object all give an empty string. The checks run
// left to right, so the key is read only where it exists.
std::string Text(const Json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

std::optional<Message> ReadMessage(const Json& j) {
    // An integer id is the one required field; without it the message counts as unreadable and
    // Fetch raises it as null.
    if (!j.is_object() || !j.contains("id") || !j["id"].is_number_integer()) return std::nullopt;
    Message m;
    m.messageId = std::to_string(j["id"].get<long long>());
    m.from = Text(j, "from");
    m.messageType = Text(j, "type");
    // Values that are not strings are passed on as their JSON text, so the number 3 becomes "3".
    if (j.contains("data") && j["data"].is_object())
        for (const auto& [key, value] : j["data"].items())
            m.data.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
    if (j.contains("notification") && j["notification"].is_object())
        m.notification = Notification{Text(j["notification"], "title"), Text(j["notification"], "body")};
    return m;
}

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailableOther: break;
    }
    return "UnavailableOther";
}

// The client has to be owned by a shared_ptr: requests hold it through weak_from_this, which is
// empty otherwise, and their answers would be dropped.
std::shared_ptr<SandboxPushMessaging> SandboxPushMessaging::Create(SandboxPushOptions options) {
    return std::make_shared<SandboxPushMessaging>(std::move(options));
}

SandboxPushMessaging::SandboxPushMessaging(SandboxPushOptions options) : options_(std::move(options)) {
    // Paths are appended directly, so "/push" must become "/push/" for "register" to land below
    // it. An empty address stays empty because that means not configured.
    if (!options_.baseUrl.empty() && options_.baseUrl.back() != '/') options_.baseUrl.push_back('/');
}

std::string SandboxPushMessaging::UrlBesideBackend(std::string_view backendUrl) {
    return SandboxUrlBesideBackend(backendUrl, "push/");
}

std::filesystem::path SandboxPushMessaging::StateFile() const {
    return options_.stateFile.empty() ? Profile::Dir() / "push-token.json" : options_.stateFile;
}

HttpClient& SandboxPushMessaging::Http() const { return options_.http ? *options_.http : HttpClient::Default(); }

void SandboxPushMessaging::LoadState() {
    if (stateLoaded_) return;
    // Set before reading, so a missing or damaged file is tried, and warned about, once.
    stateLoaded_ = true;
    const auto text = ReadPrivateFile(StateFile());
    if (!text) return;
    auto json = ParseJson(*text);
    if (!json || !json->is_object() || !(*json)["token"].is_string()) {
        Log::Warning("push: the token file {} is damaged; registering again", StateFile().string());
        return;
    }
    token_ = (*json)["token"].get<std::string>();
    if ((*json)["last_message"].is_number_integer()) lastMessage_ = (*json)["last_message"].get<long long>();
}

// A failed write is only logged; the run goes on with the values in memory.
void SandboxPushMessaging::SaveState() {
    Json j = Json::object();
    j["token"] = token_;
    j["last_message"] = lastMessage_;
    if (Expected<void> written = WritePrivateFile(StateFile(), WriteJson(j)); !written)
        Log::Warning("push: {}", written.error().message);
}

void SandboxPushMessaging::SetHandlers(TokenHandler onToken, MessageHandler onMessage) {
    onToken_ = std::move(onToken);
    onMessage_ = std::move(onMessage);
    // Only an idle client is started, so swapping handlers during a request or a wait does not
    // disturb it.
    if ((onToken_ || onMessage_) && phase_ == Phase::Idle) {
        phase_ = Phase::Waiting;  // registers on the next Pump, never inside this call
        untilNext_ = 0;
    }
}

void SandboxPushMessaging::CheckDependencies(std::function<void(DependencyStatus)> done) {
    const DependencyStatus status =
        options_.baseUrl.empty() ? DependencyStatus::UnavailableMissing : DependencyStatus::Available;
    // Queued apart from the token and message work, so the answer arrives even when no handlers
    // are set.
    later_.push_back([done = std::move(done), status] {
        if (done) done(status);
    });
}

void SandboxPushMessaging::Pump(float dt) {
    // Only what was due when the pass began: answers queued by these run next time.
    for (std::size_t n = later_.size(); n > 0 && !later_.empty(); --n) {
        auto fn = std::move(later_.front());
        later_.pop_front();
        fn();
    }
    if (!onToken_ && !onMessage_) return;
    if (phase_ != Phase::Waiting) return;
    // Time counts only while waiting: with a 5 second poll and an answer that takes 1 second,
    // requests start about 6 seconds apart.
    untilNext_ -= dt;
    if (untilNext_ > 0) return;
    // Has to come before the token check, or a token kept from an earlier run would be ignored and
    // a new one requested.
    LoadState();
    if (token_.empty()) {
        Register();
    } else if (!announced_) {
        Register();  // confirms the held token (or gets a new one) once a run
    } else {
        Fetch();
    }
}

void SandboxPushMessaging::Register() {
    if (options_.baseUrl.empty()) {
        Log::Warning("push: the sandbox push service's address is not configured; no token");
        // Back to Idle, so the warning is not repeated each frame; the next SetHandlers call with
        // a handler tries again.
        phase_ = Phase::Idle;
        return;
    }
    phase_ = Phase::Registering;
    const std::string device = options_.deviceId.empty() ? DeviceId::Get() : options_.deviceId;
    FormFields fields{{"device", device}};
    if (!token_.empty()) fields.emplace_back("token", token_);
    auto transfer = Http().PostForm(options_.baseUrl + "register", fields, options_.timeout);
    // Holds the client weakly, so a pending request does not keep it alive and an answer that
    // comes after its end is ignored.
    transfer->OnDone([self = weak_from_this()](const HttpResponse& r) {
        auto me = self.lock();
        if (!me) return;
        auto json = r.error.empty() && r.status == 200 ? ParseJson(r.body) : std::nullopt;
        const std::string token = json ? Text(*json, "token") : std::string();
        me->phase_ = Phase::Waiting;
        if (token.empty()) {
            // Said once a series: a backend without the push service would fill the log.
            if (!me->failing_)
                Log::Warning("push: registration failed ({}); trying again",
                             (r.error.empty() ? "HTTP " + std::to_string(r.status) : r.error));
            me->failing_ = true;
            me->untilNext_ = me->options_.retrySeconds;
            return;
        }
        me->failing_ = false;
        // Message ids are counted per token, so a new one starts from 0, while a confirmed token
        // keeps its place. The comparison needs the old token_, hence before the assignment.
        if (token != me->token_) me->lastMessage_ = 0;
        me->token_ = token;
        me->announced_ = true;
        me->SaveState();
        me->untilNext_ = 0;
        // Called last, once the state is saved and the next step is set. It is raised on the first
        // success of each run even if the token is unchanged.
        if (me->onToken_) me->onToken_(token);
    });
}

void SandboxPushMessaging::Fetch() {
    phase_ = Phase::Fetching;
    FormFields fields{{"token", token_}, {"after", std::to_string(lastMessage_)}};
    auto transfer = Http().PostForm(options_.baseUrl + "messages", fields, options_.timeout);
    transfer->OnDone([self = weak_from_this()](const HttpResponse& r) {
        auto me = self.lock();
        if (!me) return;
        me->phase_ = Phase::Waiting;
        auto json = r.error.empty() ? ParseJson(r.body) : std::nullopt;
        // Looked at before the status check, so the answer counts under any HTTP status. Clearing
        // the token makes the next Pump register without one.
        if (json && json->is_object() && json->contains("error") && (*json)["error"].is_object() &&
            Text((*json)["error"], "code") == "unregistered") {
            Log::Warning("push: the service no longer knows this device's token; registering again");
            me->token_.clear();
            me->announced_ = false;
            me->untilNext_ = 0;
            return;
        }
        if (!json || r.status != 200 || !json->contains("messages") || !(*json)["messages"].is_array()) {
            me->untilNext_ = me->options_.retrySeconds;
            return;
        }
        me->untilNext_ = me->options_.pollSeconds;
        const long long before = me->lastMessage_;
        for (const auto& item : (*json)["messages"]) {
            // An item without an integer id reads as 0, which skips the duplicate check and leaves
            // lastMessage_ alone. With 7 seen last, the ids 6, 8 and none give: 6 skipped, 8
            // raised, the last raised as null.
            const long long id = item.contains("id") && item["id"].is_number_integer() ? item["id"].get<long long>() : 0;
            if (id != 0 && id <= me->lastMessage_) continue;
            // Relies on rising ids within an answer: after 9, an 8 would be skipped as already
            // seen.
            me->lastMessage_ = std::max(me->lastMessage_, id);
            const auto message = ReadMessage(item);
            if (me->onMessage_) me->onMessage_(message ? &*message : nullptr);
            // The messages left over have not moved lastMessage_, so a later fetch can ask for
            // them again.
            if (!me->onToken_ && !me->onMessage_) break;  // stopped by a handler
        }
        // Written once per batch, and not at all when no id advanced.
        if (me->lastMessage_ != before) me->SaveState();
    });
}

}  // namespace platform::push
