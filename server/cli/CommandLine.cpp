#include "server/cli/CommandLine.h"

#include <charconv>
#include <filesystem>
#include <ostream>
#include <tuple>
#include <variant>

#include "server/Log.h"
#include "server/Server.h"
#include "server/model/GlobalSettings.h"
#include "server/model/QuestionBank.h"
#include "server/sandbox/SandboxCommand.h"
#include "server/store/SqliteStorage.h"

namespace server {
namespace {

constexpr const char* kUsage = R"(Usage:
  qilaa-server --listen HOST:PORT --data DIR [options]
      Serves the game's backend at http://HOST:PORT/api/ until SIGINT or SIGTERM.
      --listen HOST:PORT     address to listen on; port 0 picks a free port
                             (IPv6 as [::1]:8080)
      --data DIR             folder of the database (qilaa.db), created when missing
      --question-bank PATH   folder of the question files (*.json); default:
                             the bank of the source tree this server was built
                             from (shown below)
      --threads N            worker threads, each an event loop (default: half
                             the cores, at most 8)
      --max-connections N    connections open at once (default: the open-file
                             limit less a reserve)
      --max-connections-per-client N
                             connections open at once from one address
                             (default: 4096)
      --game-id ID           the game identifier clients send as GameId
                             (default: parvel_trip)
      --token-days N         days a login token stays valid (default: 30)
      --quiet                log only warnings and errors

  qilaa-server settings list --data DIR
      Prints every global setting as NAME=VALUE.
  qilaa-server settings set NAME VALUE --data DIR
      Stores a global setting; running servers answer with it at once.
  qilaa-server settings unset NAME --data DIR
      Removes a global setting; the game then keeps its built-in default.

  qilaa-server sandbox ...
      The sandbox social network's accounts (see below).

  qilaa-server check-bank [--question-bank PATH]
      Checks the question bank and reports every bad entry.

  qilaa-server --help
      Shows this text.
)";

struct Parsed {
    std::vector<std::string> positional;
    std::string listen, data, bank, threads, gameId, tokenDays, maxConnections, maxPerClient;
    bool quiet = false;
    bool help = false;
};

std::variant<Parsed, std::string> Parse(const std::vector<std::string>& args) {
    Parsed p;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) -> bool {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        bool ok = true;
        if (a == "--help" || a == "-h") {
            p.help = true;
        } else if (a == "--quiet") {
            p.quiet = true;
        } else if (a == "--listen") {
            ok = value(p.listen);
        } else if (a == "--data") {
            ok = value(p.data);
        } else if (a == "--question-bank") {
            ok = value(p.bank);
        } else if (a == "--threads") {
            ok = value(p.threads);
        } else if (a == "--max-connections") {
            ok = value(p.maxConnections);
        } else if (a == "--max-connections-per-client") {
            ok = value(p.maxPerClient);
        } else if (a == "--game-id") {
            ok = value(p.gameId);
        } else if (a == "--token-days") {
            ok = value(p.tokenDays);
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            return "unknown option " + a;
        } else {
            p.positional.push_back(a);
        }
        if (!ok) return a + " needs a value";
    }
    return p;
}

bool ParseNumber(const std::string& text, long long min, long long max, long long& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc{} && end == text.data() + text.size() && out >= min && out <= max;
}

bool ParseListen(const std::string& text, std::string& host, std::uint16_t& port) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    long long p = 0;
    if (!ParseNumber(text.substr(colon + 1), 0, 65535, p)) return false;
    port = static_cast<std::uint16_t>(p);
    return true;
}

int Serve(const Parsed& p, std::ostream& out, std::ostream& err, const std::function<void(Server&)>& serve) {
    ServerOptions options;
    if (p.listen.empty() || p.data.empty()) {
        err << "qilaa-server: --listen and --data are required (see --help)\n";
        return 2;
    }
    if (!ParseListen(p.listen, options.host, options.port)) {
        err << "qilaa-server: --listen takes HOST:PORT, e.g. 127.0.0.1:8080\n";
        return 2;
    }
    options.dataDir = p.data;
    if (!p.bank.empty()) options.questionBank = p.bank;
    long long n = 0;
    if (!p.threads.empty()) {
        if (!ParseNumber(p.threads, 1, 1024, n)) {
            err << "qilaa-server: --threads takes a number from 1 to 1024\n";
            return 2;
        }
        options.threads = static_cast<unsigned>(n);
    }
    for (auto [text, option, into] : {std::tuple{&p.maxConnections, "--max-connections", &options.maxConnections},
                                      std::tuple{&p.maxPerClient, "--max-connections-per-client",
                                                 &options.maxConnectionsPerClient}}) {
        if (text->empty()) continue;
        if (!ParseNumber(*text, 1, 10'000'000, n)) {
            err << "qilaa-server: " << option << " takes a number from 1 to 10000000\n";
            return 2;
        }
        *into = static_cast<std::size_t>(n);
    }
    if (!p.tokenDays.empty()) {
        if (!ParseNumber(p.tokenDays, 1, 3650, n)) {
            err << "qilaa-server: --token-days takes a number from 1 to 3650\n";
            return 2;
        }
        options.api.tokenLifetimeSeconds = n * 24 * 3600;
    }
    if (!p.gameId.empty()) options.api.gameId = p.gameId;
    Log::SetVerbose(!p.quiet);

    // A server installed away from its source tree finds no default bank: say so plainly
    // instead of failing on the first question request.
    std::error_code missing;
    if (!std::filesystem::exists(options.questionBank, missing)) {
        err << "qilaa-server: the question bank folder " << options.questionBank.string() << " does not exist"
            << (p.bank.empty() ? " (the default bank of the source tree is missing)" : "")
            << "; give the folder of the question files with --question-bank PATH\n";
        return 1;
    }
    Server server;
    if (!server.Start(options)) {
        err << "qilaa-server: " << server.Error() << "\n";
        return 1;
    }
    out << "listening on " << server.BaseUrl() << std::endl;
    serve(server);
    server.Stop();
    Log::Info("stopped");
    return 0;
}

int Settings(const Parsed& p, std::ostream& out, std::ostream& err) {
    if (p.data.empty()) {
        err << "qilaa-server: settings commands need --data DIR\n";
        return 2;
    }
    const auto& pos = p.positional;
    const std::string verb = pos.size() > 1 ? pos[1] : "";
    const std::size_t want = verb == "list" ? 2 : verb == "set" ? 4 : verb == "unset" ? 3 : 0;
    if (want == 0 || pos.size() != want) {
        err << "qilaa-server: use settings list | settings set NAME VALUE | settings unset NAME\n";
        return 2;
    }
    if (verb == "set") {
        if (auto problem = CheckSetting(pos[2], pos[3])) {
            err << "qilaa-server: " << *problem << "\n";
            return 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(p.data, ec);
    auto storage = SqliteStorage::Open(std::filesystem::path(p.data) / "qilaa.db");
    if (!storage) {
        err << "qilaa-server: cannot open the database: " << storage.Error() << "\n";
        return 1;
    }
    if (verb == "list") {
        auto list = (*storage)->ListSettings();
        if (!list) return err << "qilaa-server: " << list.Error() << "\n", 1;
        for (const auto& [name, value] : *list) out << name << "=" << value << "\n";
        return 0;
    }
    if (verb == "set") {
        auto done = (*storage)->PutSetting(pos[2], pos[3]);
        if (!done) return err << "qilaa-server: " << done.Error() << "\n", 1;
        out << pos[2] << "=" << pos[3] << "\n";
        return 0;
    }
    auto removed = (*storage)->RemoveSetting(pos[2]);
    if (!removed) return err << "qilaa-server: " << removed.Error() << "\n", 1;
    if (!*removed) {
        err << "qilaa-server: there is no setting " << pos[2] << "\n";
        return 1;
    }
    return 0;
}

int CheckBank(const Parsed& p, std::ostream& out, std::ostream& err) {
    const std::filesystem::path folder = p.bank.empty() ? DefaultQuestionBank() : std::filesystem::path(p.bank);
    std::error_code missing;
    if (!std::filesystem::exists(folder, missing)) {
        err << "qilaa-server: the question bank folder " << folder.string()
            << " does not exist; give the folder of the question files with --question-bank PATH\n";
        return 1;
    }
    auto loaded = QuestionBank::Load(folder);
    if (auto* problems = std::get_if<BankProblems>(&loaded)) {
        err << "qilaa-server: the question bank " << folder.string() << " has problems:\n";
        for (const auto& line : problems->lines) err << "  " << line << "\n";
        return 1;
    }
    const auto& bank = std::get<QuestionBank>(loaded);
    std::size_t levels[3] = {};
    for (const auto& q : bank.Questions()) ++levels[static_cast<int>(q.level)];
    out << bank.Size() << " questions (" << levels[0] << " easy, " << levels[1] << " medium, " << levels[2]
        << " hard) in " << folder.string() << "\n";
    return 0;
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const std::function<void(Server&)>& serve) {
    auto parsed = Parse(args);
    if (auto* problem = std::get_if<std::string>(&parsed)) {
        err << "qilaa-server: " << *problem << " (see --help)\n";
        return 2;
    }
    const Parsed& p = std::get<Parsed>(parsed);
    if (p.help) {
        out << kUsage << "\nDefault question bank: " << DefaultQuestionBank().string() << "\n"
            << "\nSandbox social network:\n" << sandbox::kSandboxUsage;
        return 0;
    }
    if (p.positional.empty()) return Serve(p, out, err, serve);
    if (p.positional[0] == "settings") return Settings(p, out, err);
    if (p.positional[0] == "sandbox")
        return sandbox::RunSandboxCommand({p.positional.begin() + 1, p.positional.end()}, p.data, out, err);
    if (p.positional[0] == "check-bank" && p.positional.size() == 1) return CheckBank(p, out, err);
    err << "qilaa-server: unknown command " << p.positional[0] << " (see --help)\n";
    return 2;
}

}  // namespace server
