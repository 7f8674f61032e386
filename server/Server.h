#pragma once
// The reference backend as a library: the qilaa-server program, the game client (which
// embeds it on a loopback port when no backend is configured) and the tests all start
// it through this class.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "server/api/ApiContext.h"
#include "server/http/TrustedProxies.h"

namespace server {

class Api;
namespace sandbox {
class SandboxNetwork;
class PushSandbox;
}

// The question bank: the installed one beside the program (PREFIX/share/qilaa/questions),
// else the one of the source tree the program was built from.
std::filesystem::path DefaultQuestionBank();
// The worker threads (event loops) a server runs when not told otherwise.
unsigned DefaultWorkerThreads();

struct ServerOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;              // 0: any free port
    std::filesystem::path dataDir;       // holds qilaa.db and server.secret; created when missing
    // What every process of one game must read alike: the operator's catalogue.json and
    // the sandbox services' databases (sandbox.db, push.db). Empty: dataDir. Several
    // processes on one machine share it as a folder; processes on several machines need
    // the same catalogue.json each (the sandbox, a development aid, stays on one machine).
    std::filesystem::path sharedDir;
    // A postgresql:// URL: the stores live in that database, which several server
    // processes can share (each with the same server.secret). Empty: SQLite in dataDir.
    std::string databaseUrl;
    // A redis:// URL: multiplayer rooms live in that Redis server, shared by every
    // process that names it. Empty: in this process's memory.
    std::string roomsUrl;
    // Where /metrics and /healthz are served for the operator; port 0 with an empty host:
    // not at all. Never on the public address.
    std::string metricsHost;
    std::uint16_t metricsPort = 0;
    std::filesystem::path questionBank = DefaultQuestionBank();
    // How often the bank's files are looked at; once changed they are served anew (a
    // bank with problems is refused and the one before stays). Zero: only on request.
    std::chrono::milliseconds bankCheckEvery{2000};
    unsigned threads = 0;                // 0: DefaultWorkerThreads()
    std::chrono::seconds connectionTimeout{30};
    // Serves the sandbox social network under /sandbox/ and lets social logins check
    // their access tokens with it. Its tokens are handed out without a credential, so
    // anyone who reaches the server can sign in as any sandbox account: only for the
    // game's built-in backend, tests and local trials. The sandbox push service comes with
    // it (/sandbox/push/), and friends' challenges and alerts are recorded there.
    bool sandbox = false;
    // Connections open at once in total (0: the open-file limit less a reserve) and from
    // one client address (0: no limit of its own). Many players can share one address
    // behind a carrier's NAT, so the per-address limit is generous.
    std::size_t maxConnections = 0;
    std::size_t maxConnectionsPerClient = 4096;
    // The load balancers in front (none by default): a request that comes through one is
    // counted by the client address its X-Forwarded-For names (rate limits, login
    // throttles), and their own connections are not counted per address. A header from
    // any other peer is ignored.
    TrustedProxies trustedProxies;
    ApiConfig api;
};

class Server {
public:
    Server();
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Loads and checks the question bank, opens the database and starts listening.
    // On failure Error() tells why (every bad question bank entry on its own line).
    bool Start(const ServerOptions& options);
    void Stop();
    // Says "draining" at /healthz, stops accepting, answers the requests under way and
    // then stops; what is still under way after `grace` is cut.
    void Drain(std::chrono::milliseconds grace);
    bool Running() const;
    // Loads the question bank's folder again now (SIGHUP); false when the bank has
    // problems (they are logged) and the bank served before stays.
    bool ReloadQuestionBank();
    std::uint16_t Port() const;
    // "http://HOST:PORT/api/"
    std::string BaseUrl() const;
    // The operator's door (/metrics, /healthz); 0 when none was asked for.
    std::uint16_t MetricsPort() const;
    const std::string& Error() const { return error_; }
    // The request handling behind the socket, for tests that drive the clock.
    Api* GetApi();
    // The sandbox social network served under /sandbox/; none unless options.sandbox.
    sandbox::SandboxNetwork* GetSandbox();
    // The sandbox push service served under /sandbox/push/; none unless options.sandbox.
    sandbox::PushSandbox* GetPushSandbox();

private:
    struct Impl;
    bool StartSandbox(Impl& impl, const std::filesystem::path& dataDir);
    std::unique_ptr<Impl> impl_;
    std::string error_;
};

}  // namespace server
