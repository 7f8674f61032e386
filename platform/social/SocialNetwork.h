#pragma once
// The social network's SDK as the game uses it: initialisation, a login kept across
// runs, login with read or publish permissions, logout, the access token, graph
// requests and the app-request and feed dialogs. Every callback runs once, on the main
// thread, and never from inside the call that started it. The machine has no real
// social network; SandboxSocialNetwork talks to the backend's sandbox instead, and a
// real build swaps the implementation.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/HttpClient.h"
#include "platform/Json.h"

namespace platform::social {

struct AccessToken {
    std::string userId;
    std::vector<std::string> permissions;          // granted
    std::vector<std::string> declinedPermissions;  // asked for and refused
    std::string tokenString;                       // the secret itself: never log it
    bool Has(std::string_view permission) const;
};

// A login's outcome: an error text, or cancelled, or neither (logged in).
struct LoginResult {
    std::string error;
    bool cancelled = false;
};

enum class HttpMethod { Get, Post };

// A file carried by a graph POST (a photo upload).
struct GraphFile {
    std::string field;
    std::string fileName;
    std::string bytes;
};

struct GraphForm {
    FormFields fields;
    std::vector<GraphFile> files;
};

struct GraphResult {
    std::string error;
    bool cancelled = false;
    std::string rawResult;          // the reply's text (empty for a picture)
    Json resultDictionary;          // the reply's named values (an object, or null)
    std::string image;              // a picture's bytes (PNG), when the path gives one
};

struct AppRequestParams {
    std::string message;
    std::optional<std::vector<std::string>> to;  // none: the user chooses
    std::vector<std::string> filters;
    std::vector<std::string> excludeIds;
    std::optional<int> maxRecipients;
    std::string data;
    std::string title;
};

struct AppRequestResult {
    std::string error;
    bool cancelled = false;
    std::string requestId;
    std::optional<std::vector<std::string>> to;  // the chosen recipients
};

struct FeedParams {
    std::string toId;
    std::string link;
    std::string linkName;
    std::string linkCaption;
    std::string linkDescription;
    std::string picture;
    std::string mediaSource;
};

struct ShareResult {
    std::string error;
    bool cancelled = false;
    std::string postId;
};

class SocialNetwork {
public:
    virtual ~SocialNetwork() = default;

    virtual void Init(std::function<void()> done) = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool IsLoggedIn() const = 0;
    virtual void LogInWithReadPermissions(std::vector<std::string> permissions,
                                          std::function<void(const LoginResult&)> done) = 0;
    virtual void LogInWithPublishPermissions(std::vector<std::string> permissions,
                                             std::function<void(const LoginResult&)> done) = 0;
    virtual void LogOut() = 0;
    virtual std::optional<AccessToken> CurrentAccessToken() const = 0;
    // path as the graph names it, with its query: "/me?fields=name".
    virtual void GraphRequest(std::string path, HttpMethod method, GraphForm form,
                              std::function<void(const GraphResult&)> done) = 0;
    virtual void AppRequest(AppRequestParams params, std::function<void(const AppRequestResult&)> done) = 0;
    virtual void FeedShare(FeedParams params, std::function<void(const ShareResult&)> done) = 0;
    // Delivers answers that are due; the frame loop calls it once a frame.
    virtual void Pump() {}

    // The SDK in use. Until one is installed, a sandbox with no address, whose every
    // request fails with an error saying so.
    static std::shared_ptr<SocialNetwork> Current();
    static void SetCurrent(std::shared_ptr<SocialNetwork> network);
};

}  // namespace platform::social
