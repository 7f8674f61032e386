/*
 * Turns SDK calls into form posts to the sandbox and the replies into results. Requests go through
 * Post, which parses the reply and hands its callback a JSON pointer and an error text; failures
 * known before a request wait in later_ until Pump runs them. session_ holds the login: Init loads
 * it from its file, Authorize replaces and saves it, ForgetSession clears both copies. A login
 * needs Init and then a Pump first, and the dialogs need a hook. Asynchronous steps hold weak
 * pointers, so an answer that arrives after the object is gone is dropped and the caller's
 * callback does not run.
 */
#include "platform/social/SandboxSocialNetwork.h"

#include <openssl/evp.h>

#include <algorithm>

#include "platform/Log.h"
#include "platform/Profile.h"
#include "platform/SandboxUrl.h"

namespace platform::social {
namespace {

// Post compares the start of a body with this to tell a picture from JSON.
constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};

std::string Base64(std::string_view bytes) {
    // Every 3 bytes, or part of 3, become 4 characters: 5 bytes need 4 * ((5 + 2) / 3) = 8, plus 1
    // for the terminator, so 9 are allocated.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');  // EVP_EncodeBlock ends it with a NUL
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    // The returned count leaves out the terminator, so this cuts it off; 5 bytes end as 8
    // characters.
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items) {
        if (!out.empty()) out.push_back(',');
        out += s;
    }
    return out;
}

// A missing key, a value that is not an array and an empty array all give an empty list, so a
// caller that must tell them apart has to test the key itself, as AppRequest does for "to". Items
// that are not strings are skipped.
std::vector<std::string> StringList(const Json& j, const char* key) {
    std::vector<std::string> out;
    if (j.is_object() && j.contains(key) && j[key].is_array())
        for (const auto& v : j[key])
            if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

// Gives an empty string when j is no object, the key is missing or the value is not a string. The
// key is tested first because reading a missing key of a const Json is not allowed.
std::string Text(const Json& j, const char* key) {
    return j.is_object() && j.contains(key) && j[key].is_string() ? j[key].get<std::string>() : std::string();
}

// Reads {"data": [{"id", "name", "picture": {"data": {"url"}}}]}, the shape shared by the account
// list and the friend list. Any other shape gives an empty list.
std::vector<DialogAccount> Accounts(const Json& j) {
    std::vector<DialogAccount> out;
    if (!j.is_object() || !j.contains("data") || !j["data"].is_array()) return out;
    for (const auto& a : j["data"]) {
        DialogAccount d;
        d.id = Text(a, "id");
        d.name = Text(a, "name");
        if (a.contains("picture") && a["picture"].is_object() && a["picture"].contains("data"))
            d.pictureUrl = Text(a["picture"]["data"], "url");
        // An entry without an id could not be sent back as a choice, so it is left out; a missing
        // name or picture is tolerated.
        if (!d.id.empty()) out.push_back(std::move(d));
    }
    return out;
}

// Answers run once at most, whoever calls them again.
template <class T>
std::function<void(T)> Once(std::function<void(T)> fn) {
    // The flag is shared because std::function copies its target: a plain bool would give each
    // copy of the answer its own first run.
    auto used = std::make_shared<bool>(false);
    return [used, fn = std::move(fn)](T value) {
        // The flag is set before fn runs, so a call made from within fn is ignored too.
        if (*used) return;
        *used = true;
        fn(std::move(value));
    };
}

}  // namespace

bool AccessToken::Has(std::string_view permission) const {
    return std::find(permissions.begin(), permissions.end(), permission) != permissions.end();
}

namespace {
// A function-local static is built on first use, so the slot is ready even for code that runs
// during static initialisation.
std::shared_ptr<SocialNetwork>& CurrentSlot() {
    static std::shared_ptr<SocialNetwork> current;
    return current;
}
}  // namespace

// Fills an empty slot with an unconfigured sandbox and keeps it, so later calls return the same
// object. After SetCurrent with null the next call makes a new one.
std::shared_ptr<SocialNetwork> SocialNetwork::Current() {
    auto& slot = CurrentSlot();
    if (!slot) slot = SandboxSocialNetwork::Create({});
    return slot;
}

void SocialNetwork::SetCurrent(std::shared_ptr<SocialNetwork> network) { CurrentSlot() = std::move(network); }

// Ownership by shared_ptr is required: without it weak_from_this is empty, and the callbacks that
// lock it would return without doing anything.
std::shared_ptr<SandboxSocialNetwork> SandboxSocialNetwork::Create(SandboxOptions options) {
    return std::make_shared<SandboxSocialNetwork>(std::move(options));
}

SandboxSocialNetwork::SandboxSocialNetwork(SandboxOptions options) : options_(std::move(options)) {
    if (!options_.baseUrl.empty() && options_.baseUrl.back() != '/') options_.baseUrl.push_back('/');
}

std::string SandboxSocialNetwork::UrlBesideBackend(std::string_view backendUrl) {
    return SandboxUrlBesideBackend(backendUrl);
}

std::filesystem::path SandboxSocialNetwork::SessionFile() const {
    return options_.sessionFile.empty() ? Profile::Dir() / "social-session.json" : options_.sessionFile;
}

HttpClient& SandboxSocialNetwork::Http() const { return options_.http ? *options_.http : HttpClient::Default(); }

void SandboxSocialNetwork::Later(std::function<void()> fn) { later_.push_back(std::move(fn)); }

void SandboxSocialNetwork::Pump() {
    // Only what was due when the pass began: answers queued by these run next time.
    std::size_t n = later_.size();
    // With two answers queued, n is 2; a third queued by the first one waits for the next pass.
    // The emptiness test covers an answer that calls Pump itself and drains the queue before n
    // reaches 0.
    while (n-- > 0 && !later_.empty()) {
        // The answer is taken off the queue before it runs, so it may queue more, and a nested
        // Pump cannot run it twice.
        auto fn = std::move(later_.front());
        later_.pop_front();
        fn();
    }
}

// The file is read on the first call only; a repeated call just queues its own done. initialized_
// turns true in Pump, not here, so a login tried before that Pump fails as not initialised.
void SandboxSocialNetwork::Init(std::function<void()> done) {
    if (!initStarted_) {
        initStarted_ = true;
        Expected<std::optional<SocialSession>> loaded = SocialSession::Load(SessionFile());
        if (loaded) {
            session_ = std::move(*loaded);
        } else {
            session_.reset();
            Log::Warning("{}; logged out of the social network", loaded.error().message);
            // The damaged file is deleted so that the next run starts logged out instead of
            // meeting the same error.
            SocialSession::Remove(SessionFile());
        }
    }
    Later([self = weak_from_this(), done = std::move(done)] {
        auto me = self.lock();
        if (!me) return;
        me->initialized_ = true;
        if (done) done();
    });
}

// The token is a copy of the session at this moment; a later login or logout does not change it.
std::optional<AccessToken> SandboxSocialNetwork::CurrentAccessToken() const {
    if (!session_) return std::nullopt;
    return AccessToken{session_->userId, session_->granted, session_->declined, session_->accessToken};
}

// Both copies must go: a file left behind would bring the login back at the next Init.
void SandboxSocialNetwork::ForgetSession() {
    session_.reset();
    SocialSession::Remove(SessionFile());
}

// The reply gets one of three forms: an error text, with JSON if the body held an object; JSON
// without an error; or neither, which means the body is a PNG. The JSON pointer refers to a local
// of the completion, so a reply must copy what it wants to keep.
void SandboxSocialNetwork::Post(const std::string& path, FormFields fields, Reply reply) {
    if (options_.baseUrl.empty()) {
        // Queued rather than called, so that the caller sees no answer before its own call
        // returns.
        Later([reply = std::move(reply)] {
            reply({}, nullptr, "The sandbox social network's address is not configured");
        });
        return;
    }
    auto transfer = Http().PostForm(options_.baseUrl + path, fields, options_.timeout);
    transfer->OnDone([self = weak_from_this(), reply = std::move(reply)](const HttpResponse& r) {
        auto me = self.lock();
        if (!me) return;
        if (!r.error.empty()) return reply(r, nullptr, r.error);
        // Tested before parsing, since a picture is not JSON and would be reported as a failed
        // answer.
        if (r.body.substr(0, kPngSignature.size()) == kPngSignature && r.status == 200)
            return reply(r, nullptr, std::string());
        auto json = ParseJson(r.body);
        if (!json || !json->is_object())
            return reply(r, nullptr, "The social network answered with HTTP " + std::to_string(r.status));
        if (json->contains("error") && (*json)["error"].is_object()) {
            const Json& e = (*json)["error"];
            std::string message = Text(e, "message");
            if (message.empty()) message = "The social network refused the request";
            // A token the network no longer knows means the login is over.
            if (e.value("code", 0) == 190 && me->session_) {
                Log::Warning("The social network login is no longer valid; logged out");
                me->ForgetSession();
            }
            // The parsed body goes along with the error, which lets GraphRequest return the raw
            // reply of a refused request.
            return reply(r, &*json, message);
        }
        // Reached by an object without an "error" object; the status alone then makes it a
        // failure.
        if (r.status != 200)
            return reply(r, &*json, "The social network answered with HTTP " + std::to_string(r.status));
        reply(r, &*json, std::string());
    });
}

void SandboxSocialNetwork::LogInWithReadPermissions(std::vector<std::string> permissions,
                                                    std::function<void(const LoginResult&)> done) {
    LogIn(std::move(permissions), false, std::move(done));
}

void SandboxSocialNetwork::LogInWithPublishPermissions(std::vector<std::string> permissions,
                                                       std::function<void(const LoginResult&)> done) {
    LogIn(std::move(permissions), true, std::move(done));
}

// Runs in steps: fetch the accounts, show the dialog, create an account if a new name was given,
// then Authorize. The read and publish logins differ only in the flag handed to the dialog.
void SandboxSocialNetwork::LogIn(std::vector<std::string> permissions, bool publish,
                                 std::function<void(const LoginResult&)> done) {
    // finish holds a bare this, so it may run only while the object is known to exist: inside this
    // call, inside a Post reply, or after a successful lock in a dialog answer.
    auto finish = [this, done](LoginResult result) {
        Later([done, result = std::move(result)] {
            if (done) done(result);
        });
    };
    if (!initialized_) return finish({"The social network is not initialised", false});
    if (!hook_) return finish({"The social network's login dialog is not available", false});
    Post("accounts/list", {}, [this, permissions, publish, done, finish](const HttpResponse&, const Json* json,
                                                                         const std::string& error) {
        if (!error.empty()) return finish({error, false});
        LoginDialog dialog;
        dialog.permissions = permissions;
        dialog.publish = publish;
        dialog.accounts = json ? Accounts(*json) : std::vector<DialogAccount>{};
        // When someone is logged in, the dialog is told who. The session's id and name stand in,
        // without a picture, if the fetched list lacks that account.
        if (session_) {
            DialogAccount current{session_->userId, session_->name, {}};
            for (const auto& a : dialog.accounts)
                if (a.id == current.id) current = a;
            dialog.current = current;
        }
        auto self = weak_from_this();
        hook_->ShowLogin(dialog, Once<LoginAnswer>([self, permissions, done, finish, dialog](LoginAnswer answer) {
            auto me = self.lock();
            if (!me) return;
            if (answer.cancelled) return finish({std::string(), true});
            // A dialog opened for a logged-in account asks for more permissions on that account,
            // so its id overrides whatever the answer chose.
            if (dialog.current) answer.accountId = dialog.current->id;
            if (!answer.accountId.empty() || answer.newAccountName.empty())
                return me->Authorize(answer.accountId, permissions, answer.granted, done);
            me->Post("accounts/create", {{"name", answer.newAccountName}},
                     [self, permissions, granted = answer.granted, done, finish](
                         const HttpResponse&, const Json* created, const std::string& error) {
                         auto me = self.lock();
                         if (!me) return;
                         if (!error.empty()) return finish({error, false});
                         me->Authorize(created ? Text(*created, "id") : std::string(), permissions, granted, done);
                     });
        }));
    });
}

// Exchanges the account and permission choices for a token and makes the reply the new session. A
// failed request leaves the present session as it was, unless Post ended it.
void SandboxSocialNetwork::Authorize(std::string accountId, std::vector<std::string> asked,
                                     std::vector<std::string> granted, std::function<void(const LoginResult&)> done) {
    // Sorts by what was asked: asked a and b with a and c granted sends granted "a" and declined
    // "b"; c is ignored.
    std::vector<std::string> yes, no;
    for (const auto& p : asked)
        (std::find(granted.begin(), granted.end(), p) != granted.end() ? yes : no).push_back(p);
    FormFields fields{{"account_id", accountId}, {"granted", Join(yes)}, {"declined", Join(no)}};
    // Renewing the same account names the old token in the request itself; for a different account
    // the old token is kept in previous and revoked only after the new login succeeds.
    if (session_ && session_->userId == accountId) fields.emplace_back("replaces", session_->accessToken);
    const std::optional<std::string> previous =
        session_ && session_->userId != accountId ? std::optional<std::string>(session_->accessToken) : std::nullopt;
    Post("oauth/authorize", std::move(fields),
         [self = weak_from_this(), done, previous](const HttpResponse&, const Json* json, const std::string& error) {
             auto me = self.lock();
             if (!me) return;
             LoginResult result;
             if (!error.empty() || !json) {
                 result.error = error.empty() ? "The social network gave no login" : error;
             } else {
                 // Another account replaces the one logged in: its token is given up.
                 if (previous) me->Post("oauth/revoke", {{"access_token", *previous}}, [](auto&&...) {});
                 SocialSession s;
                 s.accessToken = Text(*json, "access_token");
                 s.userId = Text(*json, "user_id");
                 s.name = Text(*json, "name");
                 s.granted = StringList(*json, "granted");
                 s.declined = StringList(*json, "declined");
                 // Saving comes before the move below, which would leave s without its values. A
                 // failed save costs only the restart: the session is still set.
                 if (Expected<void> saved = s.Save(me->SessionFile()); !saved)
                     Log::Warning("{}; the social network login lasts for this run only", saved.error().message);
                 me->session_ = std::move(s);
             }
             if (done) done(result);
         });
}

void SandboxSocialNetwork::LogOut() {
    if (!session_) return;
    // The request is built first because ForgetSession destroys the token it carries. The reply is
    // ignored, so the local logout holds even if the network cannot be reached.
    Post("oauth/revoke", {{"access_token", session_->accessToken}}, [](auto&&...) {});
    ForgetSession();
}

// Both methods travel as a POST to "graph", with the real method and path as form fields.
void SandboxSocialNetwork::GraphRequest(std::string path, HttpMethod method, GraphForm form,
                                        std::function<void(const GraphResult&)> done) {
    auto finish = [this, done](GraphResult result) {
        Later([done, result = std::move(result)] {
            if (done) done(result);
        });
    };
    if (!session_) return finish({"Not logged in", false, {}, nullptr, {}});
    FormFields fields{{"access_token", session_->accessToken},
                      {"method", method == HttpMethod::Post ? "POST" : "GET"},
                      {"path", path}};
    for (auto& f : form.fields) fields.push_back(std::move(f));
    // A file becomes two text fields: one named "photo" is sent as "photo" with its bytes in
    // Base64 and "photo_filename" with its name.
    for (const auto& file : form.files) {
        fields.emplace_back(file.field, Base64(file.bytes));
        fields.emplace_back(file.field + "_filename", file.fileName);
    }
    Post("graph", std::move(fields), [done](const HttpResponse& r, const Json* json, const std::string& error) {
        GraphResult result;
        result.error = error;
        // No error and no JSON is how Post reports a picture, so the body is the image itself.
        if (error.empty() && !json) {
            result.image = r.body;
        } else if (json) {
            result.rawResult = r.body;
            result.resultDictionary = *json;
        }
        if (done) done(result);
    });
}

// Fetches the friends, shows the dialog, then sends the request to the chosen recipients.
void SandboxSocialNetwork::AppRequest(AppRequestParams params, std::function<void(const AppRequestResult&)> done) {
    auto finish = [this, done](AppRequestResult result) {
        Later([done, result = std::move(result)] {
            if (done) done(result);
        });
    };
    if (!session_) return finish({"Not logged in", false, {}, std::nullopt});
    if (!hook_) return finish({"The social network's request dialog is not available", false, {}, std::nullopt});
    Post("dialog/friends", {{"access_token", session_->accessToken}},
         [this, params, done, finish](const HttpResponse&, const Json* json, const std::string& error) {
             if (!error.empty()) return finish({error, false, {}, std::nullopt});
             AppRequestDialog dialog;
             dialog.message = params.message;
             dialog.title = params.title;
             dialog.maxRecipients = params.maxRecipients;
             for (auto& f : json ? Accounts(*json) : std::vector<DialogAccount>{}) {
                 const bool excluded = std::find(params.excludeIds.begin(), params.excludeIds.end(), f.id) !=
                                       params.excludeIds.end();
                 if (!excluded) dialog.friends.push_back(std::move(f));
             }
             if (params.to) dialog.preselected = *params.to;
             auto self = weak_from_this();
             hook_->ShowAppRequest(dialog, Once<AppRequestAnswer>([self, params, done, finish](AppRequestAnswer a) {
                 auto me = self.lock();
                 if (!me) return;
                 // Confirming with nobody chosen counts as a cancel, so no request without
                 // recipients is sent.
                 if (a.cancelled || a.recipients.empty()) return finish({std::string(), true, {}, std::nullopt});
                 // The login may have ended while the dialog was open, so the session is checked
                 // again and its present token is used.
                 if (!me->session_) return finish({"Not logged in", false, {}, std::nullopt});
                 me->Post("dialog/apprequests",
                          {{"access_token", me->session_->accessToken},
                           {"message", params.message},
                           {"to", Join(a.recipients)},
                           {"data", params.data},
                           {"title", params.title}},
                          [done](const HttpResponse&, const Json* sent, const std::string& error) {
                              AppRequestResult result;
                              result.error = error;
                              if (error.empty() && sent) {
                                  result.requestId = Text(*sent, "request");
                                  // to stays unset when the reply has no such list, which differs
                                  // from a list that is empty.
                                  if (sent->contains("to") && (*sent)["to"].is_array())
                                      result.to = StringList(*sent, "to");
                              }
                              if (done) done(result);
                          });
             }));
         });
}

// Needs no data from the network first, so the dialog opens inside this call; the post follows
// only once it is confirmed and the login still stands.
void SandboxSocialNetwork::FeedShare(FeedParams params, std::function<void(const ShareResult&)> done) {
    auto finish = [this, done](ShareResult result) {
        Later([done, result = std::move(result)] {
            if (done) done(result);
        });
    };
    if (!session_) return finish({"Not logged in", false, {}});
    if (!hook_) return finish({"The social network's share dialog is not available", false, {}});
    auto self = weak_from_this();
    hook_->ShowFeed(FeedDialog{params}, Once<FeedAnswer>([self, params, done, finish](FeedAnswer a) {
        auto me = self.lock();
        if (!me) return;
        if (a.cancelled) return finish({std::string(), true, {}});
        if (!me->session_) return finish({"Not logged in", false, {}});
        me->Post("dialog/feed",
                 {{"access_token", me->session_->accessToken},
                  {"to", params.toId},
                  {"link", params.link},
                  {"name", params.linkName},
                  {"caption", params.linkCaption},
                  {"description", params.linkDescription},
                  {"picture", params.picture},
                  {"source", params.mediaSource}},
                 [done](const HttpResponse&, const Json* json, const std::string& error) {
                     ShareResult result;
                     result.error = error;
                     if (error.empty() && json) result.postId = Text(*json, "post_id");
                     if (done) done(result);
                 });
    }));
}

}  // namespace platform::social
