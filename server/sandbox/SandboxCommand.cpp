#include "server/sandbox/SandboxCommand.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <ostream>

#include "server/http/Utf8.h"
#include "server/sandbox/SandboxStore.h"

namespace server::sandbox {

const char* const kSandboxUsage = R"(  qilaa-server sandbox account add NAME --data DIR
      Creates a sandbox social network account and prints its id.
  qilaa-server sandbox account list --data DIR
      Prints every sandbox account as ID, name and number of friends.
  qilaa-server sandbox friend add|remove ID ID --data DIR
      Makes two accounts friends, or ends their friendship.
  qilaa-server sandbox friend list ID --data DIR
      Prints the friends of an account.
  qilaa-server sandbox permission grant|decline ID PERMISSION --data DIR
      Records the account's answer to a permission (public_profile, user_friends,
      publish_actions, email) as if given in the login dialog.
  qilaa-server sandbox populate ID COUNT --data DIR
      Creates COUNT new accounts (at most 10000), each a friend of account ID.
  qilaa-server sandbox push list --data DIR
      Prints every message sent through the sandbox push service: id, time, the start
      of the addressee token's digest, type, title, text and data.
)";

namespace {

constexpr const char* kCommands =
    "use sandbox account add NAME | account list | friend add|remove ID ID | friend list ID | "
    "permission grant|decline ID PERMISSION | populate ID COUNT | push list";

std::optional<std::int64_t> ParseId(const std::string& text) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || v <= 0) return std::nullopt;
    return v;
}

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct Runner {
    SandboxStore& store;
    std::ostream& out;
    std::ostream& err;

    int Fail(const std::string& message, int code = 1) {
        err << "qilaa-server: " << message << "\n";
        return code;
    }
    // An existing account's id from the command line.
    std::optional<std::int64_t> Account(const std::string& text) {
        auto id = ParseId(text);
        if (!id) {
            Fail("not an account id: " + text, 2);
            return std::nullopt;
        }
        auto found = store.FindAccount(*id);
        if (!found) {
            Fail(found.Error());
            return std::nullopt;
        }
        if (!*found) {
            Fail("there is no sandbox account " + text);
            return std::nullopt;
        }
        return id;
    }
};

}  // namespace

int RunSandboxCommand(const std::vector<std::string>& args, const std::string& dataDir, std::ostream& out,
                      std::ostream& err) {
    if (dataDir.empty()) {
        err << "qilaa-server: sandbox commands need --data DIR\n";
        return 2;
    }
    const std::string noun = !args.empty() ? args[0] : "";
    if (noun == "push") return RunPushCommand(args, dataDir, out, err);
    const std::string verb = args.size() > 1 ? args[1] : "";
    std::size_t want = 0;
    if (noun == "account") want = verb == "add" ? 3 : verb == "list" ? 2 : 0;
    if (noun == "friend") want = verb == "add" || verb == "remove" ? 4 : verb == "list" ? 3 : 0;
    if (noun == "permission") want = verb == "grant" || verb == "decline" ? 4 : 0;
    if (noun == "populate") want = 3;
    if (want == 0 || args.size() != want) {
        err << "qilaa-server: " << kCommands << "\n";
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    auto opened = SandboxStore::Open(std::filesystem::path(dataDir) / "sandbox.db");
    if (!opened) {
        err << "qilaa-server: cannot open the sandbox database: " << opened.Error() << "\n";
        return 1;
    }
    Runner r{**opened, out, err};
    SandboxStore& store = **opened;

    if (noun == "account" && verb == "add") {
        const std::string& name = args[2];
        if (name.empty() || !IsValidUtf8(name) || CodePointCount(name) > 50 || HasControlCharacters(name))
            return r.Fail("an account name has 1 to 50 characters and no control characters", 2);
        auto account = store.CreateAccount(name, Now());
        if (!account) return r.Fail(account.Error());
        out << account->id << "\n";
        return 0;
    }
    if (noun == "account") {
        auto list = store.ListAccounts(1000000);
        if (!list) return r.Fail(list.Error());
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
            auto friends = store.FriendCount(it->id);
            if (!friends) return r.Fail(friends.Error());
            out << it->id << "\t" << it->name << "\t" << *friends << " friends\n";
        }
        return 0;
    }
    if (noun == "friend" && verb == "list") {
        auto id = r.Account(args[2]);
        if (!id) return 1;
        auto friends = store.Friends(*id, 0, 1000000);
        if (!friends) return r.Fail(friends.Error());
        for (const auto& f : *friends) out << f.id << "\t" << f.name << "\n";
        return 0;
    }
    if (noun == "friend") {
        auto a = r.Account(args[2]);
        if (!a) return 1;
        auto b = r.Account(args[3]);
        if (!b) return 1;
        if (*a == *b) return r.Fail("an account cannot be its own friend", 2);
        auto changed = verb == "add" ? store.AddFriendship(*a, *b) : store.RemoveFriendship(*a, *b);
        if (!changed) return r.Fail(changed.Error());
        if (!*changed) out << (verb == "add" ? "already friends\n" : "were not friends\n");
        return 0;
    }
    if (noun == "permission") {
        auto id = r.Account(args[2]);
        if (!id) return 1;
        const std::string& name = args[3];
        if (name != "public_profile" && name != "user_friends" && name != "publish_actions" && name != "email")
            return r.Fail("unknown permission " + name, 2);
        auto set = store.SetPermissions(*id, {{name, verb == "grant"}});
        if (!set) return r.Fail(set.Error());
        return 0;
    }
    // populate
    auto id = r.Account(args[1]);
    if (!id) return 1;
    auto count = ParseId(args[2]);
    if (!count || *count > 10000) return r.Fail("COUNT is a number from 1 to 10000", 2);
    for (std::int64_t i = 1; i <= *count; ++i) {
        auto account = store.CreateAccount("Friend " + std::to_string(i) + " of " + std::to_string(*id), Now());
        if (!account) return r.Fail(account.Error());
        auto added = store.AddFriendship(*id, account->id);
        if (!added) return r.Fail(added.Error());
    }
    out << "created " << *count << " friends of account " << *id << "\n";
    return 0;
}

}  // namespace server::sandbox
