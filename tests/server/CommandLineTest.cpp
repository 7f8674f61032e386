/*
 * Runs the server's command line inside the test process and checks exit codes, printed text and
 * the state left behind. Cli passes the arguments to RunCommandLine and returns the code with both
 * captured streams. Commands given the same --data folder see each other's changes, so the order
 * of calls within a test matters. When the arguments start a server, a callback receives it while
 * it runs and can inspect it or call its API directly. In these tests 0 means success, 1 a command
 * that could not be carried out or a check that failed, and 2 arguments that were refused.
 */
#include <fstream>
#include <sstream>

#include "ServerTestSupport.h"
#include "server/Log.h"
#include "server/Server.h"
#include "server/api/Api.h"
#include "server/cli/CommandLine.h"

namespace servertest {
namespace {

struct Run {
    int code;
    std::string out, err;
};

// The default callback does nothing, so a run that starts a server comes back by itself, without a
// signal from outside.
Run Cli(std::vector<std::string> args, const std::function<void(server::Server&)>& serve = [](server::Server&) {}) {
    std::ostringstream out, err;
    const int code = server::RunCommandLine(args, out, err, serve);
    return {code, out.str(), err.str()};
}

TEST(CommandLine, SettingsSetListAndUnset) {
    TempDir data;
    const std::string dir = data.Path().string();
    auto r = Cli({"settings", "set", "INITIAL_GOLDS", "55", "--data", dir});
    EXPECT_EQ(r.code, 0) << r.err;
    r = Cli({"settings", "set", "NEW_EVENT", "ramadan", "--data", dir});
    EXPECT_EQ(r.code, 0) << r.err;
    r = Cli({"settings", "list", "--data", dir});
    EXPECT_EQ(r.code, 0);
    // The newline is part of the match, so a value such as 550 could not pass for 55.
    EXPECT_NE(r.out.find("INITIAL_GOLDS=55\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("NEW_EVENT=ramadan\n"), std::string::npos);
    // No command here has set this one: the list also shows settings that still have their
    // default.
    EXPECT_NE(r.out.find("HARD_QUESTION_TIMING=21\n"), std::string::npos);

    EXPECT_EQ(Cli({"settings", "unset", "NEW_EVENT", "--data", dir}).code, 0);
    EXPECT_EQ(Cli({"settings", "list", "--data", dir}).out.find("NEW_EVENT"), std::string::npos);
    // Removing a setting that is no longer stored is a failed command (1), not a malformed one
    // (2).
    EXPECT_EQ(Cli({"settings", "unset", "NEW_EVENT", "--data", dir}).code, 1);

    // Refused changes leave the stored value alone and say why.
    r = Cli({"settings", "set", "INITIAL_GOLDS", "lots", "--data", dir});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("whole number"), std::string::npos);
    // The value is missing here, and --data in the next call; both count as bad arguments.
    EXPECT_EQ(Cli({"settings", "set", "INITIAL_GOLDS", "--data", dir}).code, 2);
    EXPECT_EQ(Cli({"settings", "set", "INITIAL_GOLDS", "1"}).code, 2);
    EXPECT_NE(Cli({"settings", "list", "--data", dir}).out.find("INITIAL_GOLDS=55\n"), std::string::npos);
}

TEST(CommandLine, ASettingChangedByTheOperatorReachesARunningServer) {
    TempDir data;
    server::Log::SetVerbose(false);
    // Port 0 lets the system pick a free port, so tests do not collide. That is why the check on
    // the output below covers the text around the port and not its number.
    const auto r = Cli({"--listen", "127.0.0.1:0", "--data", data.Path().string(), "--question-bank",
                        FixtureBank().string(), "--threads", "1", "--quiet"},
                       [&](server::Server& s) {
                           // A second command line changes the setting in the same folder while
                           // the outer call is still serving. ASSERT_EQ leaves just this callback
                           // on failure, so the outer run can still finish.
                           ASSERT_EQ(Cli({"settings", "set", "DAILY_GIFT_GOLDS", "25", "--data", data.Path().string()}).code, 0);
                           // The request is handed straight to the API object, without a network
                           // connection, and must already see the value written a moment ago.
                           server::Request request{"global/settings.php", {{"GameId", "parvel_trip"}, {"Types", "DAILY_GIFT_GOLDS"}}};
                           const auto reply = nlohmann::json::parse(s.GetApi()->Handle(request).body);
                           EXPECT_EQ(reply["StringValues"][0], "DAILY_GIFT_GOLDS:25");
                       });
    EXPECT_EQ(r.code, 0) << r.err;
    // rfind with position 0 can match at the very start alone, so this means "begins with".
    EXPECT_EQ(r.out.rfind("listening on http://127.0.0.1:", 0), 0u) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 6), "/api/\n");
}

TEST(CommandLine, TheSandboxIsOffUnlessAskedForAndTheRateLimitsAreSettings) {
    TempDir data;
    server::Log::SetVerbose(false);
    const std::vector<std::string> serve = {"--listen", "127.0.0.1:0", "--data", data.Path().string(),
                                            "--question-bank", FixtureBank().string(), "--threads", "1", "--quiet"};
    // Starts as the opposite of what is expected, so the EXPECT_FALSE below also proves that the
    // callback ran.
    bool sandbox = true;
    server::RateLimitOptions limits;
    // Copies the values out, because the server is there to look at during the callback while the
    // checks come after the run.
    auto look = [&](server::Server& s) {
        sandbox = s.GetSandbox() != nullptr;
        limits = s.GetApi()->Context().config.limits;
    };
    ASSERT_EQ(Cli(serve, look).code, 0);
    EXPECT_FALSE(sandbox);
    EXPECT_EQ(limits.login.burst, 60);
    EXPECT_EQ(limits.request.perSecond, 5);

    auto more = serve;
    // A limit is written as count/seconds. "10/5" gives a burst of 10 and a rate of 10 / 5 = 2 per
    // second; "off" removes the limit.
    more.insert(more.end(), {"--sandbox", "--login-limit", "10/5", "--signup-limit", "off", "--request-limit", "1000/1"});
    ASSERT_EQ(Cli(more, look).code, 0);
    EXPECT_TRUE(sandbox);
    EXPECT_EQ(limits.login.burst, 10);
    EXPECT_EQ(limits.login.perSecond, 2);
    EXPECT_FALSE(limits.signup.Limited());
    EXPECT_EQ(limits.request.perSecond, 1000);

    // In turn: no period, a zero count, a zero period, no numbers, and one part too many. A zero
    // count is refused and does not stand for "off".
    for (const char* bad : {"10", "0/5", "10/0", "x/y", "10/5/1"}) {
        SCOPED_TRACE(bad);
        auto wrong = serve;
        wrong.insert(wrong.end(), {"--login-limit", bad});
        EXPECT_EQ(Cli(wrong).code, 2);
    }

    // Trusted proxies: repeatable, each an address or a network.
    auto proxied = serve;
    proxied.insert(proxied.end(), {"--trusted-proxy", "127.0.0.1", "--trusted-proxy", "10.0.0.0/8", "--trusted-proxy",
                                   "fd00::/8"});
    EXPECT_EQ(Cli(proxied).code, 0);
    // A host name, a prefix longer than the 32 bits of an IPv4 address, an address with a port,
    // and an empty value.
    for (const char* bad : {"localhost", "10.0.0.0/33", "10.0.0.1:80", ""}) {
        SCOPED_TRACE(bad);
        auto wrong = serve;
        wrong.insert(wrong.end(), {"--trusted-proxy", bad});
        EXPECT_EQ(Cli(wrong).code, 2);
    }
}

TEST(CommandLine, ServingRefusesBadArgumentsAndBadBanks) {
    TempDir data, bank;
    // The unnamed stream is destroyed at the end of this statement, which writes and closes the
    // file before the server reads it. The question has one option, which breaks the rule of four.
    std::ofstream(bank.Path() / "q.json") << R"([{"id":1,"question":"س","options":["أ"],"correct":0,"level":"E","category":"ع"}])";
    const std::string dir = data.Path().string();
    EXPECT_EQ(Cli({"--data", dir}).code, 2);
    EXPECT_EQ(Cli({"--listen", "localhost", "--data", dir}).code, 2);
    // Ports end at 65535, so this one is refused as an argument before anything listens.
    EXPECT_EQ(Cli({"--listen", "127.0.0.1:70000", "--data", dir}).code, 2);
    EXPECT_EQ(Cli({"--listen", "127.0.0.1:0", "--data", dir, "--bogus"}).code, 2);
    const auto r = Cli({"--listen", "127.0.0.1:0", "--data", dir, "--question-bank", bank.Path().string()});
    EXPECT_EQ(r.code, 1);
    // The message leads to the mistake: file, question id, then the broken rule.
    EXPECT_NE(r.err.find("q.json: id 1: must have exactly 4 options"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());

    // A bank folder that is not there is named, with the way to give another.
    const std::string nowhere = (bank.Path() / "nowhere").string();
    for (const auto& args : {std::vector<std::string>{"--listen", "127.0.0.1:0", "--data", dir, "--question-bank", nowhere},
                             std::vector<std::string>{"check-bank", "--question-bank", nowhere}}) {
        const auto missing = Cli(args);
        EXPECT_EQ(missing.code, 1);
        EXPECT_NE(missing.err.find("the question bank folder " + nowhere + " does not exist"), std::string::npos)
            << missing.err;
        EXPECT_NE(missing.err.find("--question-bank PATH"), std::string::npos) << missing.err;
        EXPECT_TRUE(missing.out.empty());
    }

    const auto check = Cli({"check-bank", "--question-bank", FixtureBank().string()});
    EXPECT_EQ(check.code, 1);  // a fixture's one category is too small for the shipped bank
    // The count goes to the normal output even though the check fails; the reason for the failure
    // goes to the error output.
    EXPECT_NE(check.out.find("36 questions in 1 categories"), std::string::npos) << check.out;
    EXPECT_NE(check.err.find("fewer than the minimum 80"), std::string::npos) << check.err;

    // With --data the command also lists the players' reports, and says when there is no database.
    const auto reports = Cli({"check-bank", "--question-bank", FixtureBank().string(), "--data", dir});
    // The refused attempts to serve above were given this same folder, and they have not left a
    // database in it.
    EXPECT_NE(reports.err.find("there is no database in " + dir), std::string::npos) << reports.err;
}

TEST(CommandLine, HelpDocumentsEveryOption) {
    const auto r = Cli({"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char* option : {"--listen", "--data", "--question-bank", "--threads", "--game-id", "--token-days",
                               "--max-connections", "--max-connections-per-client", "--trusted-proxy",
                               "--quiet", "settings list", "settings set", "settings unset", "check-bank",
                               "sandbox account add", "sandbox friend remove", "sandbox populate"}) {
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    }
    EXPECT_NE(r.out.find("Default question bank: " + server::DefaultQuestionBank().string()), std::string::npos);

    // A command's own help; a word the parser does not know is one line and exit code 2.
    const auto set = Cli({"settings", "set", "--help"});
    EXPECT_EQ(set.code, 0);
    EXPECT_NE(set.out.find("NAME"), std::string::npos) << set.out;
    EXPECT_NE(set.out.find("--data"), std::string::npos) << set.out;
    // The first element spells out its type because the bare braces after it cannot be deduced and
    // take their type from it. The last case is a command group without a subcommand.
    for (const auto& args : {std::vector<std::string>{"--bogus"}, {"settings", "list", "--data", "d", "--nope"},
                             {"--threads", "many"}, {"sandbox"}}) {
        const auto bad = Cli(args);
        EXPECT_EQ(bad.code, 2) << args.back();
        EXPECT_TRUE(bad.out.empty());
        EXPECT_EQ(bad.err.rfind("qilaa-server: ", 0), 0u) << bad.err;
        // The first newline is also the last character, so the message is exactly one line.
        EXPECT_EQ(bad.err.find('\n'), bad.err.size() - 1) << bad.err;
    }
}

}  // namespace
}  // namespace servertest
