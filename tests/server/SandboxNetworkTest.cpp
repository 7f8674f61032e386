// The sandbox social network behind its handler: accounts, tokens, the graph paths the
// game's social layer uses, dialogs' back ends and the generated pictures.
#include <nlohmann/json.hpp>

#include "ServerTestSupport.h"
#include "server/Log.h"
#include "server/http/FormParser.h"
#include "server/sandbox/SandboxNetwork.h"
#include "server/sandbox/SandboxPicture.h"
#include "support/Png.h"

namespace servertest {
namespace {

using server::sandbox::SandboxNetwork;

// Encodes bytes as Base64 for the image field of the photo uploads: three bytes become four
// characters, and a shorter tail is padded with '='. The single byte 'M' (77) gives the indexes 19
// and 16, so "TQ==".
std::string Base64(std::string_view bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // The bound is written as i + 2 because size() is unsigned: size() - 2 would wrap to a huge
    // number for an input of zero or one byte.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts keep bytes from 0x80 up, such as the 0x89 that opens a PNG, from being
        // sign-extended where char is signed and spilling ones over their neighbours.
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int k = 3; k >= 0; --k) out.push_back(abc[(v >> (k * 6)) & 63]);
    }
    // One or two bytes are left. They sit at the top of the 24 bits just as in a full group, so
    // the same shifts pick out their characters.
    if (i < bytes.size()) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out.push_back(abc[(v >> 18) & 63]);
        out.push_back(abc[(v >> 12) & 63]);
        // With two bytes left, the third character carries the low four bits of the second one;
        // with a single byte it is padding.
        out.push_back(i + 1 < bytes.size() ? abc[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

class SandboxNetworkTest : public ::testing::Test {
protected:
    // Opens a new network over a database in the test's own folder. A failed ASSERT here also
    // keeps the test body from running, so no test meets an empty net_.
    void SetUp() override {
        server::Log::SetVerbose(false);
        auto opened = SandboxNetwork::Open(dir_.Path() / "sandbox.db");
        ASSERT_TRUE(opened) << opened.Error();
        net_ = std::move(*opened);
        // The network reads its time through this hook, so a test ages tokens by changing now_
        // instead of waiting.
        net_->now = [this] { return now_; };
        // Nothing connects to this address: requests go straight to HandleHttp. It only has to
        // reappear at the front of the picture links.
        net_->SetPublicUrl("http://127.0.0.1:9/sandbox/");
    }

    server::Reply Raw(const std::string& path, const Fields& fields) {
        return net_->HandleHttp("POST", "/sandbox/" + path, FormEncode(fields));
    }
    // Checks the status and returns the parsed body. The checks are EXPECT because ASSERT cannot
    // be used in a function that returns a value, and parsing without exceptions turns a malformed
    // body into a failed is_object check.
    nlohmann::json Post(const std::string& path, const Fields& fields, int status = 200) {
        const auto reply = Raw(path, fields);
        EXPECT_EQ(reply.status, status) << path << ": " << reply.body;
        auto json = nlohmann::json::parse(reply.body, nullptr, false);
        EXPECT_TRUE(json.is_object()) << reply.body;
        return json;
    }
    // Ids travel as JSON strings. A refused creation has no id, and the conversion to std::string
    // then throws, which ends the test.
    std::string NewAccount(const std::string& name) { return Post("accounts/create", {{"name", name}})["id"]; }
    // Yields an empty string when the reply holds no token, so a failed login shows up again at
    // the first use of its result.
    std::string Login(const std::string& id, const std::string& granted, const std::string& declined = "") {
        auto r = Post("oauth/authorize", {{"account_id", id}, {"granted", granted}, {"declined", declined}});
        return r.value("access_token", "");
    }
    // Every graph call travels as an HTTP POST to "graph"; the verb and path meant for the graph
    // are form fields. So method is not the HTTP method, while status is the real HTTP status.
    nlohmann::json Graph(const std::string& token, const std::string& path, int status = 200,
                         const std::string& method = "GET", Fields extra = {}) {
        Fields f{{"access_token", token}, {"method", method}, {"path", path}};
        for (auto& e : extra) f.push_back(std::move(e));
        return Post("graph", f, status);
    }
    // The graph's own error code, which is separate from the HTTP status. The reply must contain
    // "error", since operator[] on a const JSON value may not be used with an absent key.
    static int Code(const nlohmann::json& reply) { return reply["error"].value("code", 0); }

    // Declared before net_ and so destroyed after it: the network lets go of its database before
    // the folder object ends.
    TempDir dir_;
    std::unique_ptr<SandboxNetwork> net_;
    std::int64_t now_ = 1'800'000'000;
};

TEST_F(SandboxNetworkTest, LoginGivesATokenForTheProfileAndTheAnsweredPermissions) {
    // The spaces around the name are there to be trimmed; the profile below must say just "Layla".
    const auto id = NewAccount("  Layla  ");
    const auto token = Login(id, "user_friends", "publish_actions");
    ASSERT_EQ(token.size(), 32u);

    auto me = Graph(token, "/me?fields=name,picture.width(100).height(100)");
    EXPECT_EQ(me["id"], id);
    EXPECT_EQ(me["name"], "Layla");
    EXPECT_EQ(me["picture"]["data"]["url"], "http://127.0.0.1:9/sandbox/picture/" + id + ".png?size=100");
    EXPECT_EQ(me["picture"]["data"]["width"], 100);

    auto perms = Graph(token, "/me/permissions")["data"];
    ASSERT_EQ(perms.size(), 3u) << perms.dump();
    // Collected by name so that the checks don't depend on the order in which permissions are
    // listed.
    std::map<std::string, std::string> status;
    for (const auto& p : perms) status[p["permission"]] = p["status"];
    EXPECT_EQ(status["public_profile"], "granted");  // comes with every login
    EXPECT_EQ(status["user_friends"], "granted");
    EXPECT_EQ(status["publish_actions"], "declined");

    // Unknown permissions and accounts are refused outright.
    EXPECT_EQ(Code(Post("oauth/authorize", {{"account_id", id}, {"granted", "read_mind"}}, 400)), 100);
    Post("oauth/authorize", {{"account_id", "999"}}, 400);
    Post("accounts/create", {{"name", std::string(51, 'x')}}, 400);
    // Spaces alone are refused too: once trimmed, nothing of the name would remain.
    Post("accounts/create", {{"name", "   "}}, 400);
}

// Code 190 stands for a token that is not alive, whether never issued, replaced, revoked or
// expired. An absent token gives 2500, as does a graph path that isn't served, and another
// account's id gives 100.
TEST_F(SandboxNetworkTest, EveryGraphCallNeedsALiveTokenThatOnlyReachesItsOwnAccount) {
    const auto a = NewAccount("A"), b = NewAccount("B");
    const auto tokenA = Login(a, "user_friends");
    EXPECT_EQ(Code(Graph("", "/me", 400)), 2500);
    // It has the length of a real token, so it is refused for being unknown and not for its shape.
    EXPECT_EQ(Code(Graph("0123456789abcdef0123456789abcdef", "/me", 400)), 190);
    EXPECT_EQ(Graph(tokenA, "/" + a)["name"], "A");  // its own id is "me"
    EXPECT_EQ(Code(Graph(tokenA, "/" + b, 400)), 100);
    EXPECT_EQ(Code(Graph(tokenA, "/" + b + "/friends", 400)), 100);
    EXPECT_EQ(Code(Graph(tokenA, "/me/feed", 400)), 2500);
    EXPECT_EQ(Code(Graph(tokenA, "/me?fields=email_password", 400)), 100);

    // A replacing login retires the old token; an explicit revoke ends the new one.
    const auto second = Post("oauth/authorize", {{"account_id", a}, {"replaces", tokenA}})["access_token"];
    EXPECT_EQ(Code(Graph(tokenA, "/me", 400)), 190);
    Post("oauth/revoke", {{"access_token", second}});
    EXPECT_EQ(Code(Graph(second, "/me", 400)), 190);

    // Tokens run out.
    const auto third = Login(a, "");
    // The token was issued at the old now_, so this lands one second past its lifetime.
    now_ += SandboxNetwork::kTokenLifetimeSeconds + 1;
    EXPECT_EQ(Code(Graph(third, "/me", 400)), 190);
}

TEST_F(SandboxNetworkTest, FriendsComeInPagesAndNeedTheFriendsPermission) {
    const auto me = NewAccount("Me");
    auto& store = net_->Store();
    // With 260 friends and a limit of 250, the first page is full and the second holds the
    // remaining 10. They go in through the store directly, which spares 260 requests.
    for (int i = 0; i < 260; ++i) {
        auto f = store.CreateAccount("F" + std::to_string(i), now_);
        ASSERT_TRUE(f);
        ASSERT_TRUE(store.AddFriendship(std::stoll(me), f->id));
    }
    const auto stranger = NewAccount("Stranger");
    const auto noFriends = Login(me, "", "user_friends");
    // The 200 compared here is the graph's error code for a permission not granted; the HTTP
    // status is 403.
    EXPECT_EQ(Code(Graph(noFriends, "/me/friends", 403)), 200);

    const auto token = Login(me, "user_friends");
    auto page = Graph(token, "/me/friends?limit=250&fields=name,id,picture.width(90).height(90)");
    ASSERT_EQ(page["data"].size(), 250u);
    EXPECT_EQ(page["summary"]["total_count"], 260);
    // Friends come in the order they were created: F0 opens the first page and F259 closes the
    // second. Sorting by name would put F99 last.
    EXPECT_EQ(page["data"][0]["name"], "F0");
    EXPECT_EQ(page["data"][0]["picture"]["data"]["width"], 90);
    ASSERT_TRUE(page["paging"].contains("next"));
    // The next link is handed back unchanged as a graph path, so it must carry the position, the
    // limit and the fields itself or the second page would differ.
    auto rest = Graph(token, page["paging"]["next"].get<std::string>());
    ASSERT_EQ(rest["data"].size(), 10u);
    EXPECT_EQ(rest["data"][9]["name"], "F259");
    EXPECT_FALSE(rest["paging"].contains("next"));
    for (const auto& f : rest["data"]) EXPECT_NE(f["id"], stranger);
    EXPECT_EQ(Code(Graph(token, "/me/friends?limit=0", 400)), 100);
}

TEST_F(SandboxNetworkTest, PhotoUploadsNeedPublishPermissionAndAPngPicture) {
    const auto me = NewAccount("Me");
    const std::string png = server::sandbox::AccountPicture(7, 64).value();
    // Base64 may contain '+', which means a space in a form body, so the picture arrives whole
    // only because the fields are form-encoded.
    const Fields upload{{"image", Base64(png)}, {"image_filename", "Screenshot.png"}};
    const auto readOnly = Login(me, "user_friends");
    EXPECT_EQ(Code(Graph(readOnly, "me/photos", 403, "POST", upload)), 200);
    // The refusal must come before anything is stored, hence the count of zero.
    EXPECT_EQ(*net_->Store().CountPhotos(std::stoll(me)), 0);

    const auto token = Login(me, "publish_actions");
    auto posted = Graph(token, "me/photos", 200, "POST", upload);
    EXPECT_EQ(posted["post_id"], me + "_" + posted["id"].get<std::string>());
    EXPECT_EQ(*net_->Store().CountPhotos(std::stoll(me)), 1);
    // Two ways to fail with the same code: this text is valid Base64 but its bytes are no PNG,
    // while the next one contains '*', which is outside the alphabet.
    EXPECT_EQ(Code(Graph(token, "me/photos", 400, "POST", {{"image", Base64("GIF89a...")}})), 324);
    EXPECT_EQ(Code(Graph(token, "me/photos", 400, "POST", {{"image", "not*base64"}})), 324);
    EXPECT_EQ(Code(Graph(token, "me/photos", 400, "GET", upload)), 100);
}

TEST_F(SandboxNetworkTest, AppRequestsGoToFriendsOnlyAndAreRecordedForEachRecipient) {
    const auto me = NewAccount("Me"), friend1 = NewAccount("Sami"), friend2 = NewAccount("Huda");
    const auto stranger = NewAccount("Stranger");
    ASSERT_TRUE(net_->Store().AddFriendship(std::stoll(me), std::stoll(friend1)));
    // Added the other way round from the first friendship, to show that a friendship counts from
    // both sides.
    ASSERT_TRUE(net_->Store().AddFriendship(std::stoll(friend2), std::stoll(me)));
    const auto token = Login(me, "");

    // The dialog lists every friend whatever the app was granted.
    EXPECT_EQ(Post("dialog/friends", {{"access_token", token}})["data"].size(), 2u);
    // The first friend is named twice; the answer lists each recipient once, in the order first
    // named.
    auto sent = Post("dialog/apprequests",
                     {{"access_token", token}, {"message", "تحدَّني"}, {"to", friend1 + "," + friend2 + "," + friend1},
                      {"data", "challenge"}, {"title", "Qilaa"}});
    EXPECT_EQ(sent["to"], nlohmann::json::array({friend1, friend2}));
    Post("dialog/apprequests", {{"access_token", token}, {"message", "hi"}, {"to", stranger}}, 400);
    Post("dialog/apprequests", {{"access_token", token}, {"message", "hi"}}, 400);
    Post("dialog/apprequests", {{"access_token", "bad"}, {"message", "hi"}, {"to", friend1}}, 400);

    auto received = Graph(Login(friend2, ""), "me/apprequests")["data"];
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0]["from"]["name"], "Me");
    EXPECT_EQ(received[0]["message"], "تحدَّني");
    EXPECT_EQ(received[0]["data"], "challenge");
    EXPECT_TRUE(Graph(Login(stranger, ""), "me/apprequests")["data"].empty());

    auto post = Post("dialog/feed", {{"access_token", token}, {"link", "https://example.org/qilaa"}, {"name", "Qilaa"}});
    // rfind with position 0 matches only at the start, so this tests that the post id begins with
    // the poster's id.
    EXPECT_EQ(post["post_id"].get<std::string>().rfind(me + "_", 0), 0u);
    Post("dialog/feed", {{"access_token", token}, {"to", stranger}}, 400);
    // Still one: the refused post to the stranger left no share behind.
    EXPECT_EQ(*net_->Store().CountShares(std::stoll(me)), 1);
}

TEST_F(SandboxNetworkTest, PicturesArePublicPngsOfTheAskedSize) {
    const auto id = NewAccount("Layla");
    // No token is sent: pictures are served by a plain GET.
    const auto reply = net_->HandleHttp("GET", "/sandbox/picture/" + id + ".png?size=100", "");
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.contentType, "image/png");
    auto png = testsupport::DecodePng(reply.body);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 100);
    EXPECT_EQ(png->height, 100);
    // Compressed: the flat background and the blocks pack far below the raw pixels.
    EXPECT_LT(reply.body.size(), png->rgb.size() / 10);
    // The same account gets the same picture, another a different one.
    EXPECT_EQ(net_->HandleHttp("GET", "/sandbox/picture/" + id + ".png?size=100", "").body, reply.body);
    const auto other = NewAccount("Omar");
    EXPECT_NE(net_->HandleHttp("GET", "/sandbox/picture/" + other + ".png?size=100", "").body, reply.body);
    // Sizes past the largest are clamped.
    auto big = testsupport::DecodePng(net_->HandleHttp("GET", "/sandbox/picture/" + id + "?size=5000", "").body);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->width, server::sandbox::kMaxPictureSize);
    EXPECT_EQ(big->height, server::sandbox::kMaxPictureSize);

    EXPECT_EQ(net_->HandleHttp("GET", "/sandbox/picture/999.png", "").status, 404);
    // The graph path exists but answers POST only, hence 405; the unknown path on the next line
    // gives 404.
    EXPECT_EQ(net_->HandleHttp("GET", "/sandbox/graph", "").status, 405);
    EXPECT_EQ(net_->HandleHttp("POST", "/sandbox/nothing", "").status, 404);
}

TEST_F(SandboxNetworkTest, EveryPathPassesTheSameFrontDoorChecks) {
    // One byte over the limit, the smallest body that must be refused as too large.
    const std::string big(server::sandbox::SandboxNetwork::kMaxBodyBytes + 1, 'a');
    // Each row is one bad request and the status it must get. "%zz" is no valid escape, while
    // "%FF" is a valid one that decodes to a byte no UTF-8 text can contain.
    struct Case {
        const char* method;
        std::string target, body;
        int status;
    } cases[] = {
        {"DELETE", "/sandbox/accounts/list", "", 405},
        {"GET", "/sandbox/accounts/create", "", 405},
        {"POST", "/sandbox/accounts/list", big, 413},
        {"POST", "/sandbox/accounts/create", "name=%zz", 400},
        {"POST", "/sandbox/accounts/create", "name=%FF", 400},
        {"POST", "/sandbox/accounts/\xff", "", 404},
        {"POST", "/elsewhere/accounts/list", "", 404},
        {"POST", "/sandbox/graph", "path=me", 400},  // no access token
        {"GET", "/sandbox/picture/1.png?size=%zz", "", 400},
    };
    for (const auto& c : cases) {
        const auto reply = net_->HandleHttp(c.method, c.target, c.body);
        EXPECT_EQ(reply.status, c.status) << c.method << " " << c.target;
        // Parsing may throw here, which fails the test: every refusal must be valid JSON. The
        // parser also rejects invalid UTF-8, so the raw 0xFF byte of one target must not be echoed
        // as it came.
        EXPECT_TRUE(nlohmann::json::parse(reply.body).contains("error")) << reply.body;
    }
}

}  // namespace
}  // namespace servertest
