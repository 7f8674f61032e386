#pragma once
// What an operator's Prometheus reads at /metrics: requests, errors and a latency
// histogram per endpoint, and time spent waiting on the shared stores. The endpoints are
// fixed when it is made, so recording takes no lock: a few relaxed atomic additions.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace server {

// Upper bounds of the latency buckets, in seconds.
inline constexpr std::array<double, 12> kLatencyBuckets{0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                        0.05,   0.1,   0.25,   0.5,   1.0,  2.5};

class Histogram {
public:
    void Observe(double seconds);
    // The histogram's lines for a metric `name` with the label text `labels` ("" or `a="b"`).
    void Render(std::string& out, std::string_view name, std::string_view labels) const;

private:
    std::array<std::atomic<std::uint64_t>, kLatencyBuckets.size() + 1> counts_{};
    std::atomic<std::uint64_t> sumMicros_{0};
};

// Waits on the shared database and rooms (a statement, a transaction, a room script).
using StorageTimes = Histogram;

// Values read when the page is made.
struct MetricsGauges {
    std::size_t openConnections = 0;
    std::size_t rooms = 0;
    std::size_t players = 0;
};

class Metrics {
public:
    explicit Metrics(const std::vector<std::string>& endpoints);

    // One request to `endpoint` (a path under /api/; any other counts as "other").
    void Request(std::string_view endpoint, bool error, double seconds);
    // `storage`: the waits on the shared stores, when they are timed.
    std::string Render(const MetricsGauges& gauges, const Histogram* storage) const;

private:
    struct Series {
        std::string name;
        std::atomic<std::uint64_t> requests{0}, errors{0};
        Histogram latency;
    };
    std::vector<std::unique_ptr<Series>> series_;  // the last is "other"
    std::unordered_map<std::string_view, Series*> byName_;
};

}  // namespace server
