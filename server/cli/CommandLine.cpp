/*
 * Parses the command line and runs what it asks for: serving by default, or one of the operator's
 * commands. The parser writes into a Words object, and a command's callback only stores a function
 * in Words::chosen; RunCommandLine calls it after parsing has succeeded, or calls Serve when none
 * was stored. Listen addresses, rate limits and proxies are parsed twice by the same code, first
 * by a validator that reports bad text and then by Serve for the value. Exit codes are 0 for
 * success, 1 for a failed run and 2 for wrong arguments.
 */
#include "server/cli/CommandLine.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <filesystem>
#include <ostream>
#include <variant>

#include "server/Log.h"
#include "server/Server.h"
#include "server/cli/CheckBankCommand.h"
#include "server/model/GlobalSettings.h"
#include "server/model/QuestionBank.h"
#include "server/sandbox/SandboxCommand.h"
#include "server/store/StoreSet.h"

namespace server {
namespace {

using Command = std::function<int(std::ostream& out, std::ostream& err)>;

// What serving is given; empty texts and zero numbers are the defaults.
struct ServeArgs {
    // The options of AddServeOptions are bound to these fields by reference, so the object must
    // stay in place until parsing is over. check-bank shares the bank field.
    std::string listen, data, sharedData, bank, gameId, database, rooms, metricsListen;
    unsigned threads = 0;
    long long tokenDays = 0;
    std::size_t maxConnections = 0, maxConnectionsPerClient = 0;
    bool quiet = false;
    bool sandbox = false;
    std::string loginLimit, signupLimit, requestLimit;
    std::vector<std::string> trustedProxies;
};

// "N/S": N calls at once and N more every S seconds; "off": no limit.
bool ParseLimit(const std::string& text, RateLimit& out) {
    // out is written only on success, so a refused text leaves the caller's limit as it was.
    if (text == "off") {
        out = RateLimit{};
        return true;
    }
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos) return false;
    // Accepts digits only, from 1 to max. An empty part, as in "60/", fails, and so does
    // "60/60/5", because the split is at the first slash and "/5" is left unread.
    auto number = [](const std::string& digits, long long max, long long& value) {
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        return !digits.empty() && ec == std::errc{} && end == digits.data() + digits.size() && value >= 1 &&
               value <= max;
    };
    long long n = 0, seconds = 0;
    if (!number(text.substr(0, slash), 1'000'000, n) || !number(text.substr(slash + 1), 86'400, seconds)) return false;
    // The second value is the refill per second: "60/60" gives 60 and 1.0, "30/600" gives 30 and
    // 0.05. Dividing as integers would turn the latter into 0.
    out = RateLimit{static_cast<double>(n), static_cast<double>(n) / static_cast<double>(seconds)};
    return true;
}

// A CLI11 validator answers an empty string for good text and the error message otherwise. The
// limit parsed here is thrown away; Serve parses the text again.
const CLI::Validator kRateLimit(
    [](std::string& text) -> std::string {
        RateLimit limit;
        return ParseLimit(text, limit) ? "" : "takes N/SECONDS (e.g. 60/60) or off";
    },
    "N/SECONDS");

// Tries the text on a throwaway list, so that a bad proxy is reported as a usage error before
// Serve adds it to the real one.
const CLI::Validator kTrustedProxy(
    [](std::string& text) -> std::string {
        TrustedProxies proxies;
        return proxies.Add(text) ? "" : "takes an IPv4 or IPv6 address, or one with /PREFIX (e.g. 10.0.0.0/24)";
    },
    "ADDR[/PREFIX]");

bool ParseListen(const std::string& text, std::string& host, std::uint16_t& port) {
    // The last colon separates the port, since an IPv6 host has colons of its own: "[::1]:8080"
    // splits into "[::1]" and "8080".
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    // The brackets belong to the HOST:PORT notation only, so the host handed on is "::1".
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const std::string digits = text.substr(colon + 1);
    // Parsed into a wider type so that the range test sees the real number; narrowed first, 70000
    // would pass as port 4464. Port 0 is accepted. On a failure here host has already been
    // changed, so callers must go by the return value.
    unsigned long p = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), p);
    if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || p > 65535) return false;
    port = static_cast<std::uint16_t>(p);
    return true;
}

const CLI::Validator kListenAddress(
    [](std::string& text) -> std::string {
        std::string host;
        std::uint16_t port = 0;
        return ParseListen(text, host, port) ? "" : "takes HOST:PORT, e.g. 127.0.0.1:8080";
    },
    "HOST:PORT");

// Copies the arguments into ServerOptions, starts the server and hands it to the serve callback,
// which blocks until it is time to stop. The Server is local to this call, so the callback must
// not keep the reference.
int Serve(const ServeArgs& a, std::ostream& out, std::ostream& err, const std::function<void(Server&)>& serve) {
    ServerOptions options;
    // Checked here and not marked as required in the parser, because the operator's commands run
    // without these two options.
    if (a.listen.empty() || a.data.empty()) {
        err << "qilaa-server: --listen and --data are required (see --help)\n";
        return 2;
    }
    // The result can be ignored: kListenAddress has already accepted this text with the same
    // function. The same holds for the metrics address, the limits and the proxies below.
    ParseListen(a.listen, options.host, options.port);
    options.dataDir = a.data;
    options.sharedDir = a.sharedData;
    options.databaseUrl = a.database;
    options.roomsUrl = a.rooms;
    if (!a.metricsListen.empty()) ParseListen(a.metricsListen, options.metricsHost, options.metricsPort);
    if (!a.bank.empty()) options.questionBank = a.bank;
    options.threads = a.threads;
    // Zero means the option was not given, so the value ServerOptions starts with stays. The
    // guarded lines below follow the same rule, while threads is passed on even as 0.
    if (a.maxConnections > 0) options.maxConnections = a.maxConnections;
    if (a.maxConnectionsPerClient > 0) options.maxConnectionsPerClient = a.maxConnectionsPerClient;
    // Days to seconds: 30 days become 2,592,000.
    if (a.tokenDays > 0) options.api.tokenLifetimeSeconds = a.tokenDays * 24 * 3600;
    if (!a.gameId.empty()) options.api.gameId = a.gameId;
    options.sandbox = a.sandbox;
    if (!a.loginLimit.empty()) ParseLimit(a.loginLimit, options.api.limits.login);
    if (!a.signupLimit.empty()) ParseLimit(a.signupLimit, options.api.limits.signup);
    if (!a.requestLimit.empty()) ParseLimit(a.requestLimit, options.api.limits.request);
    for (const auto& proxy : a.trustedProxies) options.trustedProxies.Add(proxy);
    Log::SetVerbose(!a.quiet);

    // A server installed away from its source tree finds no default bank: say so plainly
    // instead of failing on the first question request.
    std::error_code missing;
    if (!std::filesystem::exists(options.questionBank, missing)) {
        err << "qilaa-server: the question bank folder " << options.questionBank.string() << " does not exist"
            << (a.bank.empty() ? " (the default bank of the source tree is missing)" : "")
            << "; give the folder of the question files with --question-bank PATH\n";
        return 1;
    }
    Server server;
    if (!server.Start(options)) {
        err << "qilaa-server: " << server.Error() << "\n";
        return 1;
    }
    // The address is read back from the started server, since --listen may have asked for port 0.
    // std::endl flushes, so a program waiting on this line gets it at once.
    out << "listening on " << server.BaseUrl() << std::endl;
    if (server.MetricsPort() != 0) out << "metrics on port " << server.MetricsPort() << std::endl;
    serve(server);
    // Stopped by a signal: the requests under way are answered first.
    server.Drain(std::chrono::seconds(10));
    Log::Info("stopped");
    return 0;
}

// name empty for "list"; value only for "set".
int Settings(const std::string& data, const std::string& database, const std::string& verb, const std::string& name, const std::string& value,
             std::ostream& out, std::ostream& err) {
    // Checked before the folder or the database is touched, so a refused value creates nothing and
    // returns 2. unset skips this check, so it can also remove a name that set would refuse.
    if (verb == "set") {
        if (auto problem = CheckSetting(name, value)) {
            err << "qilaa-server: " << *problem << "\n";
            return 2;
        }
    }
    std::error_code ec;
    // An existing folder is no error. A failure is left in ec and not reported at this point.
    std::filesystem::create_directories(data, ec);
    auto stores = OpenStores(StoreLocation{data, database, 1, nullptr});
    if (!stores) {
        err << "qilaa-server: cannot open the database: " << stores.Error() << "\n";
        return 1;
    }
    auto& storage = stores->storage;
    if (verb == "list") {
        auto list = storage->ListSettings();
        // The comma operator prints the message first and then makes 1 the return value.
        if (!list) return err << "qilaa-server: " << list.Error() << "\n", 1;
        for (const auto& [n, v] : *list) out << n << "=" << v << "\n";
        return 0;
    }
    if (verb == "set") {
        auto done = storage->PutSetting(name, value);
        if (!done) return err << "qilaa-server: " << done.Error() << "\n", 1;
        out << name << "=" << value << "\n";
        return 0;
    }
    // Only unset gets this far, since list and set have returned above.
    auto removed = storage->RemoveSetting(name);
    if (!removed) return err << "qilaa-server: " << removed.Error() << "\n", 1;
    // The removal itself worked but found nothing by that name. This also returns 1, so a script
    // notices a mistyped name.
    if (!*removed) {
        err << "qilaa-server: there is no setting " << name << "\n";
        return 1;
    }
    return 0;
}

// The words of the command line, kept while the parser runs.
struct Words {
    // Options and callbacks hold references into this object, so it must outlive both the parse
    // and the run of chosen.
    ServeArgs serve;
    // Separate from serve.data: a --data placed before the command word is the server's option and
    // does not fill this one.
    std::string data, database, name, value;
    // Stays empty when no command was named, which RunCommandLine takes as the request to serve.
    Command chosen;
};

void AddSettingsCommands(CLI::App& app, Words& w) {
    CLI::App* settings = app.add_subcommand("settings", "The global settings every client reads.");
    // Exactly one of list, set and unset must follow; "settings" alone is a usage error.
    settings->require_subcommand(1);
    // Gives each of the three commands its own --data and --database. They can all write to the
    // same two fields, because only one of them runs.
    auto data = [&w](CLI::App* cmd) {
        cmd->add_option("--data", w.data, "folder of the database (qilaa.db)")->type_name("DIR")->required();
        cmd->add_option("--database", w.database, "the servers' PostgreSQL database instead of the folder's SQLite")
            ->type_name("postgresql://...");
    };
    CLI::App* list = settings->add_subcommand("list", "Prints every global setting as NAME=VALUE.");
    data(list);
    // The callback fires while the words are still being parsed, so it only records what to do.
    // The inner function reads w when it runs, after every option has been stored.
    list->callback([&w] {
        w.chosen = [&w](std::ostream& out, std::ostream& err) { return Settings(w.data, w.database, "list", "", "", out, err); };
    });
    CLI::App* set = settings->add_subcommand("set", "Stores a global setting; running servers answer with it at once.");
    set->add_option("NAME", w.name, "the setting's name")->required();
    set->add_option("VALUE", w.value, "its new value")->required();
    data(set);
    set->callback([&w] {
        w.chosen = [&w](std::ostream& out, std::ostream& err) { return Settings(w.data, w.database, "set", w.name, w.value, out, err); };
    });
    CLI::App* unset =
        settings->add_subcommand("unset", "Removes a global setting; the game then keeps its built-in default.");
    unset->add_option("NAME", w.name, "the setting's name")->required();
    data(unset);
    unset->callback([&w] {
        w.chosen = [&w](std::ostream& out, std::ostream& err) { return Settings(w.data, w.database, "unset", w.name, "", out, err); };
    });
}

void AddCheckBankCommand(CLI::App& app, Words& w) {
    CLI::App* check = app.add_subcommand(
        "check-bank",
        "Checks the question bank: every bad entry, near-duplicate questions, an option repeated within a "
        "question, a category whose right options lean to one position or that holds fewer than 80 questions. "
        "Prints the count per category, level and right-option position.");
    // Bound to the same field as the server's --question-bank, so the option works before or after
    // the command word.
    check->add_option("--question-bank", w.serve.bank, "folder of the question files (*.json)")->type_name("PATH");
    // Optional here, unlike in the settings commands: with no --data and no --database,
    // RunCheckBank gets an empty location and lists no reports.
    check->add_option("--data", w.data, "also list the players' question reports kept in this folder's database")
        ->type_name("DIR");
    check->add_option("--database", w.database, "with --data: the reports are in this PostgreSQL database")
        ->type_name("postgresql://...");
    check->callback([&w] {
        w.chosen = [&w](std::ostream& out, std::ostream& err) {
            // Resolved when the command runs, so an empty field reliably means that no folder was
            // given.
            const std::filesystem::path folder =
                w.serve.bank.empty() ? DefaultQuestionBank() : std::filesystem::path(w.serve.bank);
            return RunCheckBank(folder, StoreLocation{w.data, w.database, 1, nullptr}, out, err);
        };
    });
}

void AddServeOptions(CLI::App& app, ServeArgs& a) {
    // The validator refuses bad text during the parse, which is what lets Serve ignore the result
    // of ParseListen.
    app.add_option("--listen", a.listen, "address to listen on; port 0 picks a free port (IPv6 as [::1]:8080)")
        ->check(kListenAddress)
        ->type_name("HOST:PORT");
    app.add_option("--data", a.data, "folder of the database (qilaa.db), created when missing")->type_name("DIR");
    app.add_option("--shared-data", a.sharedData,
                   "folder of what every server of one game reads alike: catalogue.json and the sandbox's "
                   "databases (default: --data)")
        ->type_name("DIR");
    app.add_option("--database", a.database,
                   "keep everything in this PostgreSQL database, which several servers can share, instead of "
                   "SQLite in --data (every server of one game needs the same server.secret in its --data)")
        ->type_name("postgresql://...");
    app.add_option("--rooms", a.rooms,
                   "keep multiplayer rooms in this Redis server, which several servers can share, instead of "
                   "this process's memory")
        ->type_name("redis://HOST:PORT");
    app.add_option("--metrics-listen", a.metricsListen,
                   "serve /metrics (Prometheus text) and /healthz at this operator address, apart from --listen")
        ->check(kListenAddress)
        ->type_name("HOST:PORT");
    app.add_option("--question-bank", a.bank,
                   "folder of the question files (*.json); default: the bank of the source tree this server "
                   "was built from (shown below)")
        ->type_name("PATH");
    // The range starts at 1, so a user cannot pass 0 and the value stays free to mean "not given".
    // The two connection limits and --token-days do the same.
    app.add_option("--threads", a.threads, "worker threads, each an event loop (default: half the cores, at most 8)")
        ->check(CLI::Range(1u, 1024u))
        ->type_name("N");
    app.add_option("--max-connections", a.maxConnections,
                   "connections open at once (default: the open-file limit less a reserve)")
        ->check(CLI::Range(std::size_t{1}, std::size_t{10'000'000}))
        ->type_name("N");
    app.add_option("--max-connections-per-client", a.maxConnectionsPerClient,
                   "connections open at once from one address, a trusted proxy's not counted (default: 4096)")
        ->check(CLI::Range(std::size_t{1}, std::size_t{10'000'000}))
        ->type_name("N");
    app.add_option("--game-id", a.gameId, "the game identifier clients send as GameId (default: parvel_trip)")
        ->type_name("ID");
    app.add_option("--token-days", a.tokenDays, "days a login token stays valid (default: 30)")
        ->check(CLI::Range(1LL, 3650LL))
        ->type_name("N");
    app.add_flag("--sandbox", a.sandbox,
                 "also serve the sandbox social network under /sandbox/ and check social logins with it; "
                 "anyone can sign in there as any of its accounts, so it is for local trials only (off by default)");
    app.add_option("--login-limit", a.loginLimit,
                   "logins one client address may make: N at once, N more every SECONDS (default 60/60; off lifts it)")
        ->check(kRateLimit);
    app.add_option("--signup-limit", a.signupLimit, "accounts one client address may create (default 30/600)")
        ->check(kRateLimit);
    app.add_option("--request-limit", a.requestLimit, "other calls one login token may make (default 300/60)")
        ->check(kRateLimit);
    // The option fills a list, and without allow_extra_args(false) one --trusted-proxy could also
    // take the words after it as further addresses. Each use therefore takes one value and is
    // repeated for more.
    app.add_option("--trusted-proxy", a.trustedProxies,
                   "a load balancer in front, by address or network (repeat for several; none by default): "
                   "requests through it are limited by the client address its X-Forwarded-For names")
        ->check(kTrustedProxy)
        ->allow_extra_args(false)
        ->type_name("ADDR[/PREFIX]");
    app.add_flag("--quiet", a.quiet, "log only warnings and errors");
}

// The deepest command the words chose: its help is the one asked for.
const CLI::App* Chosen(const CLI::App& app) {
    // Without a filter, get_subcommands lists just the subcommands that were parsed. For "settings
    // set --help" the recursion goes through settings and ends at set; with no command it returns
    // the app itself.
    for (const CLI::App* sub : app.get_subcommands())
        if (sub->parsed()) return Chosen(*sub);
    return &app;
}

// A command's help, its usage line naming the whole command ("qilaa-server settings set").
std::string Help(const CLI::App& command) {
    std::string above;
    // Walks from the parent up to the root, putting each name in front: for set, first "settings",
    // then "qilaa-server settings". CLI11 adds the command's own name after that prefix.
    for (const CLI::App* p = command.get_parent(); p; p = p->get_parent())
        above = p->get_name() + (above.empty() ? "" : " " + above);
    return command.help(above);
}

// The help of every command below `app`, each with its usage line and options.
void CommandsHelp(const CLI::App& app, std::ostream& out) {
    // Passing an empty filter lists every subcommand, parsed or not; the call without arguments
    // would leave out those the user did not type.
    for (const CLI::App* sub : app.get_subcommands(std::function<bool(const CLI::App*)>{})) {
        // A command that only groups others is not printed itself: settings yields the help of
        // list, set and unset. A command with nothing below it prints nothing more here.
        if (sub->get_subcommands(std::function<bool(const CLI::App*)>{}).empty())
            out << "\n" << Help(*sub);
        else
            CommandsHelp(*sub, out);
    }
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const std::function<void(Server&)>& serve) {
    CLI::App app("Serves the game's backend at http://HOST:PORT/api/ until SIGINT or SIGTERM, or runs one of "
                 "the operator's commands.",
                 "qilaa-server");
    // Declared in this scope because the options, the callbacks and the chosen command all refer
    // to it until the function returns.
    Words w;
    AddServeOptions(app, w.serve);
    AddSettingsCommands(app, w);
    // The sandbox commands receive chosen directly and so share the slot that the other commands
    // fill.
    sandbox::AddSandboxCommands(app, w.chosen);
    AddCheckBankCommand(app, w);
    app.footer("Default question bank: " + DefaultQuestionBank().string());

    // CLI11 takes the words last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    // CallForHelp derives from ParseError, so its handler has to come first; the other way round,
    // --help would be printed as an error and return 2.
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // Help covers the command the user had reached and then everything below it, so a plain
        // --help shows the server's options followed by each command's.
        const CLI::App* asked = Chosen(app);
        out << Help(*asked);
        CommandsHelp(*asked, out);
        return 0;
    } catch (const CLI::ParseError& e) {
        err << "qilaa-server: " << e.what() << " (see --help)\n";
        return 2;
    }
    // Reached only after a clean parse, so no database is opened and no server started on a faulty
    // command line.
    if (w.chosen) return w.chosen(out, err);
    return Serve(w.serve, out, err, serve);
}

}  // namespace server
