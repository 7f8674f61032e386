/*
 * Puts the sandbox commands on the CLI11 command line and runs the chosen one against the sandbox
 * database. Parsing and running are separate steps: option values land in one shared SandboxWords,
 * and the callback of the parsed leaf stores a closure in `chosen` for the caller to run later.
 * RunSandboxCommand then opens the database and picks a branch by noun and verb, while Runner
 * writes failures to the error stream and hands back exit codes. "push list" is chosen the same
 * way but goes to ListPushMessages, with a database of its own.
 */
#include "server/sandbox/SandboxCommand.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <memory>
#include <ostream>

#include "server/http/Utf8.h"
#include "server/sandbox/SandboxStore.h"

namespace server::sandbox {

namespace {

// The end check refuses trailing text and from_chars reports overflow, so "12" gives 12, while
// "12x", "+3", "0", "-3", an empty word and a number beyond 64 bits give nothing. COUNT of the
// populate command is read with it too.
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
    // Borrowed, not owned: `opened` in RunSandboxCommand keeps the store alive for as long as the
    // Runner is used.
    SandboxStore& store;
    std::ostream& out;
    std::ostream& err;

    // Returns the code it is given, so a branch can report and leave in one statement.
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
        // The result has two layers: the outer one fails when the store does, the inner one is
        // empty when the account does not exist. Each gets its own message.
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

// The words of a sandbox command, kept while the parser runs.
struct SandboxWords {
    // `name` serves only "account add"; `first` is an account id, and `second` is the other
    // account, the permission or the count. One parse reaches a single leaf, so all leaves can
    // share these strings.
    std::string data, noun, verb, name, first, second;
};

int RunSandboxCommand(const SandboxWords& w, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    // The folder may not exist on a first run. The error_code overload keeps a failure from
    // throwing, and whether the database can be used is settled by Open below.
    std::filesystem::create_directories(w.data, ec);
    auto opened = SandboxStore::Open(std::filesystem::path(w.data) / "sandbox.db");
    if (!opened) {
        err << "qilaa-server: cannot open the sandbox database: " << opened.Error() << "\n";
        return 1;
    }
    Runner r{**opened, out, err};
    SandboxStore& store = **opened;
    // Below, a branch that names a verb comes before the one that tests the noun alone, which
    // takes the verbs left over. Swapping them would send "account add" to the listing. A new noun
    // needs its branch before the populate code at the end, which tests nothing.
    const std::string& noun = w.noun;
    const std::string& verb = w.verb;

    if (noun == "account" && verb == "add") {
        const std::string& name = w.name;
        // The UTF-8 check stands before the count, so only valid text is counted. The limit is in
        // code points, not bytes: 50 letters of two bytes each pass.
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
        // Walks the list backwards, so the lines come out in the reverse of the store's order.
        // Each account costs one more query for its friend count, and a failure there ends the
        // listing after the lines already printed.
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
            auto friends = store.FriendCount(it->id);
            if (!friends) return r.Fail(friends.Error());
            out << it->id << "\t" << it->name << "\t" << *friends << " friends\n";
        }
        return 0;
    }
    if (noun == "friend" && verb == "list") {
        auto id = r.Account(w.first);
        if (!id) return 1;
        // The listing starts after id 0, below any id ParseId accepts, and takes one large page
        // instead of looping.
        auto friends = store.Friends(*id, 0, 1000000);
        if (!friends) return r.Fail(friends.Error());
        for (const auto& f : *friends) out << f.id << "\t" << f.name << "\n";
        return 0;
    }
    if (noun == "friend") {
        auto a = r.Account(w.first);
        if (!a) return 1;
        auto b = r.Account(w.second);
        if (!b) return 1;
        if (*a == *b) return r.Fail("an account cannot be its own friend", 2);
        // Both calls tell whether anything changed. Adding an existing friendship or removing an
        // absent one prints a note but still exits with 0, so a set-up script can be repeated.
        auto changed = verb == "add" ? store.AddFriendship(*a, *b) : store.RemoveFriendship(*a, *b);
        if (!changed) return r.Fail(changed.Error());
        if (!*changed) out << (verb == "add" ? "already friends\n" : "were not friends\n");
        return 0;
    }
    if (noun == "permission") {
        auto id = r.Account(w.first);
        if (!id) return 1;
        const std::string& name = w.second;
        if (name != "public_profile" && name != "user_friends" && name != "publish_actions" && name != "email")
            return r.Fail("unknown permission " + name, 2);
        // The parser admits only "grant" and "decline" here, so whatever is not a grant is
        // recorded as declined.
        auto set = store.SetPermissions(*id, {{name, verb == "grant"}});
        if (!set) return r.Fail(set.Error());
        return 0;
    }
    // populate
    auto id = r.Account(w.first);
    if (!id) return 1;
    auto count = ParseId(w.second);
    // ParseId has already refused zero and negative counts, so only the upper bound is left to
    // test.
    if (!count || *count > 10000) return r.Fail("COUNT is a number from 1 to 10000", 2);
    for (std::int64_t i = 1; i <= *count; ++i) {
        // Numbering restarts at 1 on each run: populating account 42 twice gives two accounts
        // named "Friend 1 of 42", told apart by id.
        auto account = store.CreateAccount("Friend " + std::to_string(i) + " of " + std::to_string(*id), Now());
        if (!account) return r.Fail(account.Error());
        auto added = store.AddFriendship(*id, account->id);
        if (!added) return r.Fail(added.Error());
    }
    out << "created " << *count << " friends of account " << *id << "\n";
    return 0;
}

}  // namespace

// `chosen` is captured by reference and must live until parsing is over. It stays untouched when
// no sandbox command is given.
void AddSandboxCommands(CLI::App& app, std::function<int(std::ostream&, std::ostream&)>& chosen) {
    // Shared ownership, because the options and callbacks use the words after this function has
    // returned.
    auto words = std::make_shared<SandboxWords>();
    CLI::App* sandbox = app.add_subcommand("sandbox", "The sandbox social network's accounts and the sandbox push service's messages.");
    sandbox->require_subcommand(1);
    // A leaf command: its words, the sandbox's data folder, and the run it chooses.
    auto leaf = [&, words](CLI::App* parent, const std::string& noun, const std::string& verb,
                           const std::string& about) {
        CLI::App* cmd = parent->add_subcommand(verb, about);
        cmd->add_option("--data", words->data, "folder of the sandbox database (sandbox.db)")
            ->type_name("DIR")
            ->required();
        // Runs once the command line is parsed. It copies noun and verb, since the parameters of
        // `leaf` are gone by then, and the closure it stores holds the words themselves alive.
        cmd->callback([&chosen, words, noun, verb] {
            words->noun = noun;
            words->verb = verb;
            chosen = [words](std::ostream& out, std::ostream& err) { return RunSandboxCommand(*words, out, err); };
        });
        return cmd;
    };
    auto group = [&](const std::string& noun, const std::string& about) {
        CLI::App* cmd = sandbox->add_subcommand(noun, about);
        cmd->require_subcommand(1);
        return cmd;
    };

    CLI::App* account = group("account", "Sandbox accounts.");
    leaf(account, "account", "add", "Creates a sandbox social network account and prints its id.")
        ->add_option("NAME", words->name, "the account's name (1 to 50 characters)")
        ->required();
    leaf(account, "account", "list", "Prints every sandbox account as ID, name and number of friends.");

    CLI::App* friends = group("friend", "Friendships between sandbox accounts.");
    for (const char* verb : {"add", "remove"}) {
        CLI::App* cmd = leaf(friends, "friend", verb,
                             std::string(verb) == "add" ? "Makes two accounts friends." : "Ends two accounts' friendship.");
        cmd->add_option("ID", words->first, "one account")->required();
        cmd->add_option("OTHER", words->second, "the other account")->required();
    }
    leaf(friends, "friend", "list", "Prints the friends of an account.")
        ->add_option("ID", words->first, "the account")
        ->required();

    CLI::App* permission = group("permission", "An account's answers to the login dialog's permissions.");
    for (const char* verb : {"grant", "decline"}) {
        CLI::App* cmd = leaf(permission, "permission", verb,
                             std::string("Records the account's ") + (std::string(verb) == "grant" ? "grant" : "refusal") +
                                 " of a permission as if given in the login dialog.");
        cmd->add_option("ID", words->first, "the account")->required();
        cmd->add_option("PERMISSION", words->second, "public_profile, user_friends, publish_actions or email")
            ->required();
    }

    // Sits directly under "sandbox" without a group, so the noun repeats the verb;
    // RunSandboxCommand reaches it by falling through all its other branches.
    CLI::App* populate = leaf(sandbox, "populate", "populate",
                              "Creates COUNT new accounts (at most 10000), each a friend of account ID.");
    populate->add_option("ID", words->first, "the account")->required();
    populate->add_option("COUNT", words->second, "how many friends")->required();

    CLI::App* push = group("push", "The sandbox push service.");
    CLI::App* list = push->add_subcommand(
        "list", "Prints every message sent through the sandbox push service: id, time, the start of the "
                "addressee token's digest, type, title, text and data.");
    list->add_option("--data", words->data, "folder of the sandbox push database (push.db)")
        ->type_name("DIR")
        ->required();
    // Does not go through `leaf`, as it runs another function and needs neither noun nor verb.
    list->callback([&chosen, words] {
        chosen = [words](std::ostream& out, std::ostream& err) { return ListPushMessages(words->data, out, err); };
    });
}

}  // namespace server::sandbox
