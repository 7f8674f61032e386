// Load generator for whole online matches: an in-process server on 127.0.0.1:0 and
// simulated phones in two-player rooms, each on its own keep-alive connection, playing
// the match the way the game does: polling a second after each reply, the master
// sending "start_race" to all and the question ids to the other, the other fetching
// those ids, both reporting every answer with "p_status" and moving on only once the
// opponent has answered the same question, ties after the tenth playing on. At the end
// every call is counted at its receiver (lost or repeated) and the two sides of every
// match are compared: the same questions, the same counts, one winner.
//
//   bench_online_matches [--matches N] [--server-threads N] [--client-threads N]
//
// Its own main(): a run of whole matches does not fit Google Benchmark's iteration model.
#include "LoadClient.h"
#include "LoadServer.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

// From this many answered questions on, a match ends as soon as the correct counts differ.
constexpr int kQuestions = 10;
constexpr int kMostQuestions = 40;  // a tie this long ends the match as a tie
// The master fetches a new batch when this many questions or fewer are left unanswered.
constexpr std::size_t kRefill = 3;

// order is the number of questions answered so far, which also makes it the index of the next one
// in Phone::questions. For a phone's own status, correct + wrong equals order.
struct Status {
    int order = 0, correct = 0, wrong = 0;
};

// One simulated player and its tallies. main fills in token, room and master before the client
// threads start, the phone's coroutine then has the object to itself, and main reads it again only
// after joining the threads, so it carries no lock.
struct Phone {
    std::string token;
    std::string room;
    bool master = false;
    // Filled by the phone's own coroutine only.
    std::vector<double> ms;
    std::size_t errors = 0;
    int startRaces = 0;
    std::vector<std::string> idsReceived;  // every "q_ids" list, in arrival order
    std::vector<int> questions;            // the question ids in play order
    std::vector<Status> statusesReceived;  // the opponent's, in arrival order
    // Compared at the end with the size of the opponent's statusesReceived.
    int statusesSent = 0;
    int idsSent = 0;
    Status mine;
    // The newest status taken from the opponent; Play's lockstep and its end of match are decided
    // on it.
    Status theirs;
    bool done = false;
};

// Parsing without exceptions turns a malformed body into a value that is not an object, so it
// gives an empty list, as does a reply whose isError is true or absent.
std::vector<int> Ids(const std::string& body) {
    std::vector<int> out;
    Json reply = Json::parse(body, nullptr, false);
    if (!reply.is_object() || reply.value("isError", true)) return out;
    for (const auto& q : reply["Questions"]) out.push_back(q.value("Id", 0));
    return out;
}

// {4, 9, 12} becomes "4,9,12", the form in which the ids travel in "q_ids" and in the Ids field of
// a fetch.
std::string Join(const std::vector<int>& ids) {
    std::string s;
    for (int id : ids) s += (s.empty() ? "" : ",") + std::to_string(id);
    return s;
}

// One phone's connection and the requests it makes on it.
class Line {
public:
    // Only references are kept, so the phone and the stream have to outlive the Line; Play holds
    // the stream in its own coroutine frame.
    Line(Phone& phone, beast::tcp_stream& stream) : p_(phone), stream_(stream) {}

    // The arguments are taken by value because the coroutine outlives the caller's temporaries
    // while it is suspended. Each request adds one latency, failed or not, and a reply without the
    // exact text "isError":false counts as an error, an empty one included.
    asio::awaitable<std::string> Post(std::string path, std::string body) {
        const auto start = Clock::now();
        std::string reply = co_await loadbench::Post(stream_, buffer_, "/api/" + path, std::move(body));
        p_.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (reply.find("\"isError\":false") == std::string::npos) ++p_.errors;
        co_return reply;
    }
    // types and values are parallel arrays, one entry per argument. Their JSON is encoded because
    // it is placed inside a form body, where its own special characters would break up the fields.
    asio::awaitable<void> Call(std::string method, std::string receivers, Json types, Json values) {
        Json params = Json::object();
        params["Types"] = std::move(types);
        params["Values"] = std::move(values);
        co_await Post(std::string("network/rpc/manual.php"), "a=b&Token=" + p_.token + "&Room=" + p_.room + "&MethodName=" + method +
                                                    "&Params=" + loadbench::Encode(params.dump()) +
                                                    "&Receivers=" + receivers);
    }
    // With a list it asks for exactly those questions; with an empty string, as MasterRefill calls
    // it, the reply decides which ids make up the new batch.
    asio::awaitable<std::vector<int>> Fetch(std::string ids) {
        co_return Ids(co_await Post(std::string("question/get.php"), "a=b&GameId=parvel_trip&Token=" + p_.token +
                                                            "&Order=0&Mode=OnlineChallange&ChallengeType=Normal&Ids=" +
                                                            loadbench::Encode(ids)));
    }
    asio::awaitable<void> SendStatus() {
        Json types = Json::array();
        Json values = Json::array();
        // The order of these three is the contract with ReadStatus, which picks them out by
        // position. The numbers travel as text.
        for (int v : {p_.mine.order, p_.mine.correct, p_.mine.wrong}) {
            types.push_back("System.Int32");
            values.push_back(std::to_string(v));
        }
        co_await Call(std::string("p_status"), std::string("Others"), std::move(types), std::move(values));
        // Counted whatever the reply was, so a call the server refused shows up as lost as well as
        // an error.
        ++p_.statusesSent;
    }
    // The master keeps more than a few questions ahead and sends each new batch's ids.
    asio::awaitable<void> MasterRefill() {
        // The unsigned subtraction cannot wrap, because Play answers a question only when the list
        // is longer than order. With 10 questions, 6 answered leaves 4 and nothing happens; 7
        // answered leaves 3 and a batch is fetched. At the start 0 - 0 is 0, so the first call
        // always fetches.
        if (!p_.master || p_.questions.size() - static_cast<std::size_t>(p_.mine.order) > kRefill) co_return;
        std::vector<int> batch = co_await Fetch(std::string());
        if (batch.empty()) co_return;
        // Added in the order in which the ids are sent, so that both phones play the same
        // sequence.
        p_.questions.insert(p_.questions.end(), batch.begin(), batch.end());
        Json types = Json::array();
        types.push_back("System.String");
        Json values = Json::array();
        values.push_back(Join(batch));
        co_await Call(std::string("q_ids"), std::string("Others"), std::move(types), std::move(values));
        ++p_.idsSent;
    }

private:
    Phone& p_;
    beast::tcp_stream& stream_;
    beast::flat_buffer buffer_;
};

Status ReadStatus(const Json& call) {
    return {std::stoi(call["psv"][0].get<std::string>()), std::stoi(call["psv"][1].get<std::string>()),
            std::stoi(call["psv"][2].get<std::string>())};
}

// Runs one phone from connecting to leaving the room: the master opens the race, then a loop polls
// for calls, applies them and answers when it is due, and a last poll collects what is left. p is
// a reference into main's vector, which must not be resized while this runs.
asio::awaitable<void> Play(tcp::endpoint endpoint, Phone& p, unsigned seed, Clock::time_point giveUp) {
    auto executor = co_await asio::this_coro::executor;
    beast::tcp_stream stream(executor);
    beast::error_code ec;
    if (!co_await loadbench::Connect(stream, endpoint)) {
        ++p.errors;
        co_return;
    }
    Line line(p, stream);
    asio::steady_timer timer(executor);
    std::mt19937 rng(seed);

    const std::string checkBody = "a=b&GameId=parvel_trip&Token=" + p.token + "&Room=" + p.room;
    if (p.master) {
        co_await line.Call(std::string("start_race"), std::string("All"), Json::array(), Json::array());
        co_await line.MasterRefill();
    }
    bool answered = false;  // the current question (mine.order) has been answered
    // The first answer is due 500 to 1999 ms from here, though no sooner than the start call and
    // the questions have arrived.
    auto answerAt = Clock::now() + std::chrono::milliseconds(500 + rng() % 1500);
    while (!p.done && Clock::now() < giveUp) {
        const std::string body = co_await line.Post(std::string("network/rpc/check.php"), checkBody);
        Json reply = Json::parse(body, nullptr, false);
        if (reply.is_object())
            for (const auto& item : reply["RPCs"]) {
                if (item.value("Type", "") != "manual") continue;
                Json got = Json::parse(item.value("Value", ""), nullptr, false);
                const std::string m = got.value("m", "");
                if (m == "start_race") {
                    // Counted rather than flagged, so that a start delivered twice shows up in the
                    // final tally.
                    ++p.startRaces;
                } else if (m == "q_ids") {
                    const std::string ids = got["psv"][0].get<std::string>();
                    // The game takes a list it already has once.
                    if (std::find(p.idsReceived.begin(), p.idsReceived.end(), ids) == p.idsReceived.end()) {
                        std::vector<int> batch = co_await line.Fetch(ids);
                        p.questions.insert(p.questions.end(), batch.begin(), batch.end());
                    }
                    // Recorded even when the list is a repeat: the questions are not added twice,
                    // but main still sees the extra delivery.
                    p.idsReceived.push_back(ids);
                } else if (m == "p_status") {
                    const Status s = ReadStatus(got);
                    p.statusesReceived.push_back(s);
                    // An older status that arrives late must not take the opponent back: with 5
                    // answers known, one reporting 4 is recorded as received but not taken over.
                    // Otherwise the lockstep below would stall.
                    if (s.correct + s.wrong >= p.theirs.correct + p.theirs.wrong) p.theirs = s;
                }
            }
        const bool started = p.startRaces > 0;
        // Lockstep: the next question once both have answered this one.
        if (started && answered && p.theirs.order >= p.mine.order) {
            const int n = p.mine.order;
            // The correct counts can be compared only when both stand at the same question. At 10
            // answers each, 7 against 6 ends the match, 6 against 6 plays on, and at 40 it ends
            // even when equal. If the opponent is already one ahead, this phone goes on too.
            if (n >= kQuestions && p.theirs.order == n && (p.mine.correct != p.theirs.correct || n >= kMostQuestions)) {
                p.done = true;
                break;
            }
            answered = false;
            // The next answer is due 300 to 1799 ms after both have answered.
            answerAt = Clock::now() + std::chrono::milliseconds(300 + rng() % 1500);
        }
        // The size check holds the phone back until the ids have come; the other phone in
        // particular has no questions before the first "q_ids" is fetched.
        if (started && !answered && Clock::now() >= answerAt &&
            p.questions.size() > static_cast<std::size_t>(p.mine.order)) {
            // Raised before the two calls below, since SendStatus reports the new count and
            // MasterRefill works out from it how many questions are left.
            ++p.mine.order;
            // About 60 of 100 answers are correct, drawn separately on each phone, so that scores
            // differ and ties still happen.
            if (rng() % 100 < 60) ++p.mine.correct;
            else ++p.mine.wrong;
            answered = true;
            co_await line.SendStatus();
            co_await line.MasterRefill();
        }
        // Starts after the replies are in, so a slow server is polled less often instead of having
        // requests pile up.
        timer.expires_after(std::chrono::seconds(1));
        co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    }
    // Reached without done only when the time limit ran out.
    if (!p.done) ++p.errors;
    // The opponent's last calls may still be queued: collect them.
    timer.expires_after(std::chrono::milliseconds(1500));
    co_await timer.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    const std::string last = co_await line.Post(std::string("network/rpc/check.php"), checkBody);
    Json reply = Json::parse(last, nullptr, false);
    if (reply.is_object())
        for (const auto& item : reply["RPCs"]) {
            // These calls are only recorded for the tally; the match is decided, so p.theirs stays
            // as the loop left it.
            Json got = Json::parse(item.value("Value", ""), nullptr, false);
            if (got.value("m", "") == "p_status")
                p.statusesReceived.push_back(ReadStatus(got));
            else if (got.value("m", "") == "q_ids") p.idsReceived.push_back(got["psv"][0].get<std::string>());
        }
    co_await line.Post(std::string("network/rpc/disconnect.php"), "a=b&Token=" + p.token + "&Room=" + p.room);
}

}  // namespace

// Logs in and pairs the phones, runs all matches on the client threads, then compares what each
// side sent with what the other received. The exit code is 0 when every tally is clean, 1 when the
// setup failed and 2 when a call, a match or a request went wrong.
int main(int argc, char** argv) {
    std::size_t matches = 500;
    auto [clientThreads, serverThreads] = loadbench::DefaultThreads();
    // Caps only the default; --client-threads, read below, can still go up to 64.
    clientThreads = std::min(clientThreads, 2u);
    // Options are read in pairs, so a last one without a value is ignored. Text that is not a
    // number reads as 0 and is clamped up to 1.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        const double v = std::atof(argv[i + 1]);
        if (a == "--matches") matches = static_cast<std::size_t>(std::clamp(v, 1.0, 4000.0));
        else if (a == "--client-threads") clientThreads = static_cast<unsigned>(std::clamp(v, 1.0, 64.0));
        else if (a == "--server-threads") serverThreads = static_cast<unsigned>(std::clamp(v, 1.0, 256.0));
    }
    loadbench::LoadServer load("qilaa-online-matches");
    if (!load.Start(serverThreads)) return 1;
    server::Server& srv = load.Server();

    const std::size_t players = matches * 2;
    // Sized once and never resized, because each coroutine keeps a reference to its element.
    std::vector<Phone> phones(players);
    for (std::size_t i = 0; i < players; ++i) phones[i].token = load.Login("online-matches-" + std::to_string(i));
    // Random rooms, joined in pairs as two phones entering from the map would.
    for (std::size_t i = 0; i < players; ++i) {
        server::Request join{"network/join_room.php",
                             {{"a", "b"}, {"GameId", "parvel_trip"}, {"Token", phones[i].token}, {"MaxPlayers", "2"}, {"Factor", "1"}}};
        // Joins go straight to the API object, one after the other, so neighbours i and i + 1 are
        // expected to land in the same room.
        const Json reply = Json::parse(srv.GetApi()->Handle(join).body);
        phones[i].room = reply.value("Token", "");
        phones[i].master = reply.value("isMasterClient", false);
    }
    // Everything after the run treats phones i and i + 1 as opponents with one master between
    // them, so a wrong pairing has to stop the bench here.
    for (std::size_t i = 0; i + 1 < players; i += 2)
        if (phones[i].room.empty() || phones[i].room != phones[i + 1].room || phones[i].master == phones[i + 1].master) {
            std::fprintf(stderr, "phones %zu and %zu did not meet in one room with one master\n", i, i + 1);
            return 1;
        }
    std::printf("server %s (%u threads), %zu matches (%zu players) on %u client threads\n", srv.BaseUrl().c_str(),
                serverThreads, matches, players, clientThreads);

    std::vector<std::unique_ptr<asio::io_context>> loops;
    // One thread per io_context, as the hint of 1 promises, keeps each phone's coroutine on a
    // single thread without strands.
    for (unsigned t = 0; t < clientThreads; ++t) loops.push_back(std::make_unique<asio::io_context>(1));
    const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), srv.Port());
    const auto start = Clock::now();
    const auto giveUp = start + std::chrono::minutes(5);
    // With two loops the opponents of a match run on different threads. The multiplier spreads the
    // index into a different seed per phone that is the same in every run.
    for (std::size_t i = 0; i < players; ++i)
        asio::co_spawn(*loops[i % loops.size()], Play(endpoint, phones[i], static_cast<unsigned>(i * 2654435761u), giveUp),
                       asio::detached);
    std::vector<std::thread> threads;
    // The coroutines are spawned before this because run() returns as soon as its context has no
    // work left; it ends when the loop's last phone is finished.
    for (unsigned t = 0; t < clientThreads; ++t) threads.emplace_back([&, t] { loops[t]->run(); });
    for (auto& t : threads) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    std::vector<double> latencies;
    std::size_t errors = 0, lost = 0, repeated = 0, disagree = 0, unfinished = 0, questionsPlayed = 0;
    for (std::size_t i = 0; i < players; i += 2) {
        Phone& a = phones[i];
        Phone& b = phones[i + 1];
        for (Phone* p : {&a, &b}) {
            latencies.insert(latencies.end(), p->ms.begin(), p->ms.end());
            errors += p->errors;
            if (!p->done) ++unfinished;
            // "All": the master hears its own start too; each phone exactly once.
            if (p->startRaces != 1) p->startRaces == 0 ? ++lost : repeated += p->startRaces - 1;
        }
        // Each direction is counted by itself: 12 statuses sent and 11 received is one lost, 13
        // received is one repeated.
        for (auto [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
            const int sent = from->statusesSent;
            const int got = static_cast<int>(to->statusesReceived.size());
            if (got < sent) lost += sent - got;
            if (got > sent) repeated += got - sent;
        }
        Phone& master = a.master ? a : b;
        Phone& other = a.master ? b : a;
        const int idsGot = static_cast<int>(other.idsReceived.size());
        if (idsGot < master.idsSent) lost += master.idsSent - idsGot;
        if (idsGot > master.idsSent) repeated += idsGot - master.idsSent;
        // The same questions in the same order, as far as both played.
        const std::size_t played = static_cast<std::size_t>(std::min(a.mine.order, b.mine.order));
        questionsPlayed += played;
        const bool sameQuestions = a.questions.size() >= played && b.questions.size() >= played &&
                                   std::equal(a.questions.begin(), a.questions.begin() + played, b.questions.begin());
        // What each phone knows of its opponent has to equal what the opponent counted for itself,
        // in both directions.
        const bool mirrored = a.mine.order == b.theirs.order && a.mine.correct == b.theirs.correct &&
                              a.mine.wrong == b.theirs.wrong && b.mine.order == a.theirs.order &&
                              b.mine.correct == a.theirs.correct && b.mine.wrong == a.theirs.wrong;
        // Each side judges from its own view. A tie leaves both false and is no disagreement; two
        // winners are one.
        const bool aWon = a.mine.correct > a.theirs.correct, bWon = b.mine.correct > b.theirs.correct;
        if (!sameQuestions || !mirrored || (aWon && bWon)) ++disagree;
    }
    // The percentiles and the maximum taken from back() both rely on ascending order.
    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double q) { return loadbench::Percentile(latencies, q); };
    std::printf("requests %zu (%.0f/s) over %.1f s   p50 %.2f ms   p99 %.2f ms   max %.2f ms\n", latencies.size(),
                latencies.size() / elapsed, elapsed, pct(0.50), pct(0.99), latencies.empty() ? 0.0 : latencies.back());
    std::printf("matches %zu, questions played %zu; calls lost %zu, repeated %zu; matches whose sides disagree %zu; "
                "unfinished phones %zu; errors %zu\n",
                matches, questionsPlayed, lost, repeated, disagree, unfinished, errors);
    return lost == 0 && repeated == 0 && disagree == 0 && unfinished == 0 && errors == 0 ? 0 : 2;
}
