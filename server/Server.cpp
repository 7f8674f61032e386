/*
 * Assembles the backend from its options and takes it down again. Start loads the question bank,
 * opens the stores, builds the Api over them, mounts the sandbox services if asked, and only then
 * opens the listeners. All of this happens in a local Impl that moves into impl_ at the very end,
 * so a failed Start leaves the server not running and the reason in error_. The accessors answer
 * null, zero, false or empty while impl_ is unset, and the pointers they return must not be used
 * after Stop, Drain or another Start.
 */
#include "server/Server.h"

#include <algorithm>
#include <thread>

#include <boost/asio/ip/address.hpp>
#include <variant>

#include "server/BankWatch.h"
#include "server/Log.h"
#include "server/api/Api.h"
#include "server/http/HttpListener.h"
#include "server/model/QuestionBank.h"
#include "server/api/RedisBuckets.h"
#include "server/model/RedisActivityShare.h"
#include "server/sandbox/SandboxFriendSource.h"
#include "server/sandbox/PushSandbox.h"
#include "server/sandbox/SandboxNetwork.h"
#include "server/sandbox/SandboxTokenVerifier.h"
#include "server/model/RedisRoomStore.h"
#include "server/store/StoreSet.h"

#ifndef QILAA_INSTALLED_BANK
#define QILAA_INSTALLED_BANK "share/qilaa/questions"
#endif
#ifndef QILAA_QUESTION_BANK_DIR
// The fallback when no installed bank is found. This default is relative to the working directory;
// a build can define another.
#define QILAA_QUESTION_BANK_DIR "server/data/questions"
#endif

namespace server {
namespace {

bool IsLoopback(const std::string& host) {
    boost::system::error_code ec;
    const auto address = boost::asio::ip::make_address(host, ec);
    return !ec && address.is_loopback();
}

}  // namespace

std::filesystem::path DefaultQuestionBank() {
    // Installed (cmake --install): PREFIX/bin/qilaa-server beside PREFIX/share/qilaa/questions.
    std::error_code ec;
    // The link names the running binary, so the installed bank is found from any working
    // directory. For /opt/game/bin/qilaa-server the two parent steps give /opt/game. If the link
    // cannot be read, the fallback applies.
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto installed = program.parent_path().parent_path() / QILAA_INSTALLED_BANK;
        if (std::filesystem::is_directory(installed, ec)) return installed;
    }
    return QILAA_QUESTION_BANK_DIR;
}

unsigned DefaultWorkerThreads() {
    // Measured with bench/http_compare.sh (docs/performance.md): past this many event
    // loops the extra threads only add wake-ups; the clients and SQLite need cores too.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // hardware_concurrency may report 0, which is taken as one core; 1 / 2 is 0 and the clamp
    // lifts it to 1. Six cores give 3, sixteen or more give 8.
    return std::clamp(cores / 2, 1u, 8u);
}

// Members are destroyed from the bottom up, so their order is the teardown order. bankWatch must
// stay below bank, since it holds a plain reference to it, and api below storage, sandbox and
// push, whose raw pointers or references it was given.
struct Server::Impl {
    std::string host;
    std::shared_ptr<QuestionBankSource> bank;
    std::unique_ptr<BankWatch> bankWatch;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<sandbox::SandboxNetwork> sandbox;  // before the Api, which uses it
    std::shared_ptr<sandbox::PushSandbox> push;
    std::unique_ptr<Api> api;
    // Stays null unless a database or rooms address is set; the metrics page is then rendered
    // without it.
    std::shared_ptr<StorageTimes> storageTimes;
    HttpListener listener;  // last two: stopped and destroyed before what their workers use
    HttpListener operatorListener;
};

// Needs impl.api to exist and must run before the listener starts, because it changes the Api's
// config with plain assignments and mounts handlers. On failure it fills error_ and Start drops
// the whole Impl.
bool Server::StartSandbox(Impl& impl, const std::filesystem::path& dataDir) {
    auto social = sandbox::SandboxNetwork::Open(dataDir / "sandbox.db");
    if (!social) {
        error_ = "cannot open the sandbox social network's database: " + social.Error();
        return false;
    }
    impl.sandbox = std::move(*social);
    // Taken by reference so that the assignment lands in the Api's own config. The sandbox version
    // only fills an empty slot; a verifier or friend source already configured is kept.
    auto& socialTokens = impl.api->Context().config.socialTokens;
    if (!socialTokens) socialTokens = std::make_shared<sandbox::SandboxTokenVerifier>(impl.sandbox->Store());
    auto& socialFriends = impl.api->Context().config.socialFriends;
    if (!socialFriends) socialFriends = std::make_shared<sandbox::SandboxFriendSource>(impl.sandbox->Store());
    impl.api->Mount(
        "/sandbox/",
        [network = impl.sandbox.get()](std::string_view method, std::string_view target, std::string_view body) {
            return network->HandleHttp(method, target, body);
        },
        sandbox::SandboxNetwork::kMaxBodyBytes);
    auto push = sandbox::PushSandbox::Open(dataDir / "push.db");
    if (!push) {
        error_ = "cannot open the sandbox push service's database: " + push.Error();
        return false;
    }
    impl.push = std::move(*push);
    // Push follows the same rule, but the sandbox service is mounted below even when another push
    // service is configured.
    if (!impl.api->Context().config.push) impl.api->Context().config.push = impl.push;
    impl.api->Mount(
        std::string(sandbox::PushSandbox::kPrefix),
        [service = impl.push.get()](std::string_view method, std::string_view target, std::string_view body) {
            return service->HandleHttp(method, target, body);
        },
        sandbox::PushSandbox::kMaxBodyBytes);
    return true;
}

Server::Server() = default;
Server::~Server() { Stop(); }

bool Server::Start(const ServerOptions& options) {
    // The old server goes first, even if the new options then turn out to be unusable: a failed
    // restart leaves nothing running.
    Stop();
    error_.clear();
    auto loaded = QuestionBank::Load(options.questionBank);
    if (auto* problems = std::get_if<BankProblems>(&loaded)) {
        error_ = "the question bank " + options.questionBank.string() + " has problems:";
        for (const auto& line : problems->lines) error_ += "\n  " + line;
        return false;
    }
    if (options.dataDir.empty()) {
        error_ = "no data folder given";
        return false;
    }
    std::error_code ec;
    for (const auto& dir : {options.dataDir, options.sharedDir}) {
        // An empty sharedDir is skipped, as dataDir takes its place further down. A folder that
        // already exists is not an error.
        if (!dir.empty()) std::filesystem::create_directories(dir, ec);
        if (ec) {
            error_ = "cannot create the data folder " + dir.string() + ": " + ec.message();
            return false;
        }
    }
    const unsigned threads = options.threads == 0 ? DefaultWorkerThreads() : options.threads;
    auto impl = std::make_unique<Impl>();
    impl->host = options.host;
    impl->bank = std::make_shared<QuestionBankSource>(std::move(std::get<QuestionBank>(loaded)), options.questionBank);
    // Only the shared stores are timed: the SQLite default stays as it was.
    if (!options.databaseUrl.empty() || !options.roomsUrl.empty()) impl->storageTimes = std::make_shared<StorageTimes>();
    auto stores = OpenStores(StoreLocation{options.dataDir, options.databaseUrl, threads, impl->storageTimes});
    if (!stores) {
        error_ = "cannot open the database: " + stores.Error();
        return false;
    }
    impl->storage = std::move(stores->storage);
    // A copy, so the caller's options stay unchanged while the opened stores are filled in.
    ApiConfig api = options.api;
    api.questionReports = std::move(stores->questionReports);
    const auto& sharedDir = options.sharedDir.empty() ? options.dataDir : options.sharedDir;
    if (api.catalogueFile.empty()) api.catalogueFile = sharedDir / "catalogue.json";
    api.playerState = std::move(stores->playerState);
    api.social = std::move(stores->social);
    if (!options.roomsUrl.empty()) {
        auto rooms = RedisRoomStore::Open(options.roomsUrl, api.rooms, threads, error_);
        if (!rooms) return false;
        rooms->TimeInto(impl->storageTimes);
        api.sharedRooms = std::move(rooms);
        // Who is online and how fast a client may call hold across the processes too.
        api.sharedActivity = RedisActivityShare::Open(options.roomsUrl, error_);
        if (!api.sharedActivity) {
            // Open has put its reason in error_; the right-hand side is built first, so the text
            // gains a prefix without losing that reason.
            error_ = "cannot share who is online through Redis: " + error_;
            return false;
        }
        // The shared buckets are opened only if at least one of the three limits is in force.
        if (api.limits.login.Limited() || api.limits.signup.Limited() || api.limits.request.Limited()) {
            api.limits.shared = RedisBuckets::Open(options.roomsUrl, threads, error_);
            if (!api.limits.shared) {
                error_ = "cannot share the rate limits through Redis: " + error_;
                return false;
            }
        }
    }
    impl->api = std::make_unique<Api>(*impl->storage, impl->bank, api);
    // With a positive interval the checking thread starts right here, before the listeners. If a
    // later step fails, destroying Impl stops and joins it.
    impl->bankWatch = std::make_unique<BankWatch>(*impl->bank, options.bankCheckEvery);
    if (options.sandbox && !StartSandbox(*impl, sharedDir)) return false;
    ListenerOptions listen;
    listen.host = options.host;
    listen.port = options.port;
    listen.threads = threads;
    listen.timeout = options.connectionTimeout;
    listen.maxConnections = options.maxConnections;
    listen.maxConnectionsPerAddress = options.maxConnectionsPerClient;
    listen.trustedProxies = options.trustedProxies;
    if (!impl->listener.Start(listen, *impl->api, error_)) {
        return false;
    }
    if (options.metricsPort != 0 || !options.metricsHost.empty()) {
        ListenerOptions door;
        door.host = options.metricsHost.empty() ? "127.0.0.1" : options.metricsHost;
        door.port = options.metricsPort;
        door.threads = 1;
        door.timeout = options.connectionTimeout;
        door.maxConnections = 64;
        // The raw pointer stays valid because Impl lives on the heap: moving the unique_ptr into
        // impl_ does not move the object. The handler is used by a listener that Impl itself owns
        // and stops.
        door.operatorService = [raw = impl.get()](std::string_view target) {
            if (target == "/healthz") return raw->api->Health();
            if (target != "/metrics") return Reply(404, "not found\n", "text/plain");
            MetricsGauges gauges;
            gauges.openConnections = raw->listener.OpenConnections();
            const RoomCounts rooms = raw->api->Context().rooms->Counts();
            gauges.rooms = rooms.rooms;
            gauges.players = rooms.members;
            return Reply(200, raw->api->GetMetrics().Render(gauges, raw->storageTimes.get()),
                         "text/plain; version=0.0.4; charset=utf-8");
        };
        if (!impl->operatorListener.Start(door, *impl->api, error_)) {
            error_ = "the metrics address: " + error_;
            return false;
        }
    }
    if (impl->sandbox) {
        // Picture addresses must be reachable by players: a wildcard bind is reached on loopback.
        std::string host = options.host == "0.0.0.0" ? "127.0.0.1" : options.host == "::" ? "::1" : options.host;
        // An IPv6 address needs brackets before a port can follow: ::1 becomes [::1].
        if (host.find(':') != std::string::npos) host = "[" + host + "]";
        // Takes the port from the listener, not from the options, so this has to come after the
        // listener has started.
        impl->sandbox->SetPublicUrl("http://" + host + ":" + std::to_string(impl->listener.Port()) + "/sandbox/");
        if (!IsLoopback(options.host))
            Log::Warning("the sandbox social network is on at " + options.host +
                         ": anyone who reaches this address can sign in as any sandbox account");
    }
    Log::Info("serving {} questions on port {} with {} workers", impl->bank->Current()->Size(), impl->listener.Port(), threads);
    impl_ = std::move(impl);
    return true;
}

// The draining flag is set before the listener begins to wait. The operator listener is not
// drained and runs until Stop, so health and metrics can still be asked for during the grace
// period.
void Server::Drain(std::chrono::milliseconds grace) {
    if (!impl_) return;
    impl_->api->SetDraining(true);
    Log::Info("draining: finishing the requests under way");
    impl_->listener.Drain(grace);
    Stop();
}

std::uint16_t Server::MetricsPort() const { return impl_ ? impl_->operatorListener.Port() : 0; }

// Both listeners stop before anything is freed, since their handlers use the Api and Impl. Without
// a running server this does nothing, so Start, Drain and the destructor can call it freely.
void Server::Stop() {
    if (!impl_) return;
    impl_->listener.Stop();
    impl_->operatorListener.Stop();
    impl_.reset();
}

bool Server::Running() const { return impl_ != nullptr; }
std::uint16_t Server::Port() const { return impl_ ? impl_->listener.Port() : 0; }

std::string Server::BaseUrl() const {
    if (!impl_) return {};
    // A colon in the host marks an IPv6 literal, which gets brackets in the address.
    const bool v6 = impl_->host.find(':') != std::string::npos;
    const std::string host = v6 ? "[" + impl_->host + "]" : impl_->host;
    return "http://" + host + ":" + std::to_string(Port()) + "/api/";
}

// False has two meanings: no server is running, or the changed bank was refused.
bool Server::ReloadQuestionBank() { return impl_ && impl_->bankWatch->ReloadNow(); }

Api* Server::GetApi() { return impl_ ? impl_->api.get() : nullptr; }
// Also null on a running server that was started without the sandbox option.
sandbox::SandboxNetwork* Server::GetSandbox() { return impl_ ? impl_->sandbox.get() : nullptr; }
sandbox::PushSandbox* Server::GetPushSandbox() { return impl_ ? impl_->push.get() : nullptr; }

}  // namespace server
