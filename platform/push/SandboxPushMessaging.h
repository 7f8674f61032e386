#pragma once
// The push-messaging client of this machine: the backend's sandbox push service
// (/sandbox/push/ paths). It registers the device for a token, keeps the token and the
// last message seen in "push-token.json" of the profile folder (owner-only, never
// logged), and asks every few seconds for messages sent to the token, raising each once,
// as a phone's push client raises messages that arrive while the game is open.
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>

#include "platform/HttpClient.h"
#include "platform/push/PushMessaging.h"

namespace platform::push {

struct SandboxPushOptions {
    std::string baseUrl;                 // "http://HOST:PORT/sandbox/push/"; empty: not configured
    std::string deviceId;                // empty: DeviceId::Get()
    std::filesystem::path stateFile;     // empty: "push-token.json" in the profile folder
    HttpClient* http = nullptr;          // null: HttpClient::Default()
    float pollSeconds = 5.0f;            // between two asks for messages
    float retrySeconds = 5.0f;           // after a failed registration or fetch
    std::chrono::milliseconds timeout{15000};
};

class SandboxPushMessaging : public PushMessaging, public std::enable_shared_from_this<SandboxPushMessaging> {
public:
    static std::shared_ptr<SandboxPushMessaging> Create(SandboxPushOptions options);
    // The push service beside a backend: "http://HOST:PORT/api/" gives ".../sandbox/push/".
    static std::string UrlBesideBackend(std::string_view backendUrl);

    void SetHandlers(TokenHandler onToken, MessageHandler onMessage) override;
    void CheckDependencies(std::function<void(DependencyStatus)> done) override;
    void Pump(float dt) override;

    explicit SandboxPushMessaging(SandboxPushOptions options);  // through Create

private:
    enum class Phase { Idle, Registering, Waiting, Fetching };
    void Register();
    void Fetch();
    void LoadState();
    void SaveState();
    std::filesystem::path StateFile() const;
    HttpClient& Http() const;

    SandboxPushOptions options_;
    TokenHandler onToken_;
    MessageHandler onMessage_;
    Phase phase_ = Phase::Idle;
    float untilNext_ = 0;
    bool stateLoaded_ = false;
    bool announced_ = false;  // the token was confirmed with the service in this run
    bool failing_ = false;    // registrations have failed since the last success
    std::string token_;
    long long lastMessage_ = 0;
    std::deque<std::function<void()>> later_;
};

}  // namespace platform::push
