#pragma once
// The sandbox social network's own dialogs (login, permissions, app request, feed
// share), shown by whoever installs the hook: the game draws them as in-game sheets, tests
// answer them directly. Each dialog gets one answer callback; only its first call counts.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/social/SocialNetwork.h"

namespace platform::social {

struct DialogAccount {
    std::string id;
    std::string name;
    std::string pictureUrl;
};

struct LoginDialog {
    std::vector<std::string> permissions;  // what the game asks for
    bool publish = false;                  // publishing permissions rather than reading ones
    std::vector<DialogAccount> accounts;   // the accounts to choose from
    // Set when a logged-in user is asked for more permissions: the choice is then only
    // which permissions to grant.
    std::optional<DialogAccount> current;
};

struct LoginAnswer {
    bool cancelled = false;
    std::string accountId;       // an existing account, or
    std::string newAccountName;  // a new account with this name
    std::vector<std::string> granted;  // a subset of the permissions; the rest are refused

    static LoginAnswer Cancel() { return {true, {}, {}, {}}; }
};

struct AppRequestDialog {
    std::string message;
    std::string title;
    std::vector<DialogAccount> friends;
    std::vector<std::string> preselected;
    std::optional<int> maxRecipients;
};

struct AppRequestAnswer {
    bool cancelled = false;
    std::vector<std::string> recipients;
};

struct FeedDialog {
    FeedParams share;
};

struct FeedAnswer {
    bool cancelled = false;
};

class DialogHook {
public:
    virtual ~DialogHook() = default;
    virtual void ShowLogin(const LoginDialog& dialog, std::function<void(LoginAnswer)> answer) = 0;
    virtual void ShowAppRequest(const AppRequestDialog& dialog, std::function<void(AppRequestAnswer)> answer) = 0;
    virtual void ShowFeed(const FeedDialog& dialog, std::function<void(FeedAnswer)> answer) = 0;
};

}  // namespace platform::social
