#pragma once
// The social network of this machine: the backend's sandbox (/sandbox/ paths) behind
// the SDK interface. Its dialogs are shown through a DialogHook (the game's sheets);
// without one every dialog fails with an error. Answers come from HTTP completions or,
// for answers known at once, from the next Pump, so none runs inside the call itself.
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>

#include "platform/social/DialogHook.h"
#include "platform/social/SocialNetwork.h"
#include "platform/social/SocialSession.h"

namespace platform::social {

struct SandboxOptions {
    std::string baseUrl;                 // "http://HOST:PORT/sandbox/"; empty: not configured
    std::filesystem::path sessionFile;   // empty: "social-session.json" in the profile folder
    HttpClient* http = nullptr;          // null: HttpClient::Default()
    std::chrono::milliseconds timeout{15000};
};

class SandboxSocialNetwork : public SocialNetwork, public std::enable_shared_from_this<SandboxSocialNetwork> {
public:
    static std::shared_ptr<SandboxSocialNetwork> Create(SandboxOptions options);
    // The sandbox beside a backend: "http://HOST:PORT/api/" gives ".../sandbox/".
    static std::string UrlBesideBackend(std::string_view backendUrl);

    void SetDialogHook(std::shared_ptr<DialogHook> hook) { hook_ = std::move(hook); }

    void Init(std::function<void()> done) override;
    bool IsInitialized() const override { return initialized_; }
    // A login kept from an earlier run counts once initialisation has finished.
    bool IsLoggedIn() const override { return initialized_ && session_.has_value(); }
    void LogInWithReadPermissions(std::vector<std::string> permissions,
                                  std::function<void(const LoginResult&)> done) override;
    void LogInWithPublishPermissions(std::vector<std::string> permissions,
                                     std::function<void(const LoginResult&)> done) override;
    void LogOut() override;
    std::optional<AccessToken> CurrentAccessToken() const override;
    void GraphRequest(std::string path, HttpMethod method, GraphForm form,
                      std::function<void(const GraphResult&)> done) override;
    void AppRequest(AppRequestParams params, std::function<void(const AppRequestResult&)> done) override;
    void FeedShare(FeedParams params, std::function<void(const ShareResult&)> done) override;
    void Pump() override;

    const SandboxOptions& Options() const { return options_; }

    explicit SandboxSocialNetwork(SandboxOptions options);  // through Create

private:
    using Reply = std::function<void(const HttpResponse& response, const Json* json, const std::string& error)>;
    // Posts to a sandbox path; the reply is parsed, and sandbox errors become error texts.
    void Post(const std::string& path, FormFields fields, Reply reply);
    void Later(std::function<void()> fn);
    void LogIn(std::vector<std::string> permissions, bool publish, std::function<void(const LoginResult&)> done);
    void Authorize(std::string accountId, std::vector<std::string> asked, std::vector<std::string> granted,
                   std::function<void(const LoginResult&)> done);
    void ForgetSession();
    std::filesystem::path SessionFile() const;
    HttpClient& Http() const;

    SandboxOptions options_;
    std::shared_ptr<DialogHook> hook_;
    bool initialized_ = false;
    bool initStarted_ = false;
    std::optional<SocialSession> session_;
    std::deque<std::function<void()>> later_;
};

}  // namespace platform::social
