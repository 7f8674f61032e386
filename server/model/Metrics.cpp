/*
 * Counts requests, errors and latencies in relaxed atomics and prints them as Prometheus text. The
 * constructor lays down one series for each endpoint and a catch-all at the end; Request finds its
 * series by name and passes the time to that series' histogram, and Render walks the same list.
 * Nothing stops recording while a page is made, so its numbers may come from slightly different
 * moments.
 */
#include "server/model/Metrics.h"

#include <fmt/format.h>

namespace server {

void Histogram::Observe(double seconds) {
    // Bounds are inclusive: 0.0025 stays in the third bucket, while 0.003 moves on to the 0.005
    // one. A time above the last bound ends at the extra slot past the bounds.
    std::size_t i = 0;
    while (i < kLatencyBuckets.size() && seconds > kLatencyBuckets[i]) ++i;
    counts_[i].fetch_add(1, std::memory_order_relaxed);
    sumMicros_.fetch_add(static_cast<std::uint64_t>(seconds * 1e6), std::memory_order_relaxed);
}

void Histogram::Render(std::string& out, std::string_view name, std::string_view labels) const {
    const std::string sep = labels.empty() ? "" : ",";
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i < kLatencyBuckets.size(); ++i) {
        // Observe adds to a single slot, but Prometheus expects each bucket to include the smaller
        // ones, hence the running sum: slots 2, 0, 3 print as 2, 2, 5.
        cumulative += counts_[i].load(std::memory_order_relaxed);
        out += fmt::format("{}_bucket{{{}{}le=\"{}\"}} {}\n", name, labels, sep, kLatencyBuckets[i], cumulative);
    }
    cumulative += counts_.back().load(std::memory_order_relaxed);
    out += fmt::format("{}_bucket{{{}{}le=\"+Inf\"}} {}\n", name, labels, sep, cumulative);
    const std::string braces = labels.empty() ? "" : fmt::format("{{{}}}", labels);
    out += fmt::format("{}_sum{} {}\n", name, braces, static_cast<double>(sumMicros_.load()) / 1e6);
    // Reusing the running sum keeps the count equal to the +Inf bucket even if observations arrive
    // during rendering.
    out += fmt::format("{}_count{} {}\n", name, braces, cumulative);
}

Metrics::Metrics(const std::vector<std::string>& endpoints) {
    for (const auto& e : endpoints) series_.push_back(std::make_unique<Series>()), series_.back()->name = e;
    series_.push_back(std::make_unique<Series>());
    series_.back()->name = "other";
    // The keys are views into the names held by the series, so this runs after the names are set,
    // and they must not change afterwards. The unique_ptr keeps each series in place while the
    // vector grows.
    for (auto& s : series_) byName_.emplace(s->name, s.get());
}

void Metrics::Request(std::string_view endpoint, bool error, double seconds) {
    auto it = byName_.find(endpoint);
    Series& s = it == byName_.end() ? *series_.back() : *it->second;
    s.requests.fetch_add(1, std::memory_order_relaxed);
    if (error) s.errors.fetch_add(1, std::memory_order_relaxed);
    s.latency.Observe(seconds);
}

std::string Metrics::Render(const MetricsGauges& gauges, const Histogram* storage) const {
    // Endpoint names are our own paths (letters, digits, '/', '_', '.'): safe as label values.
    std::string out;
    out += "# HELP qilaa_requests_total Requests answered, by endpoint.\n# TYPE qilaa_requests_total counter\n";
    for (const auto& s : series_)
        out += fmt::format("qilaa_requests_total{{endpoint=\"{}\"}} {}\n", s->name, s->requests.load());
    out += "# HELP qilaa_errors_total Requests answered with an error, by endpoint.\n"
           "# TYPE qilaa_errors_total counter\n";
    for (const auto& s : series_)
        out += fmt::format("qilaa_errors_total{{endpoint=\"{}\"}} {}\n", s->name, s->errors.load());
    out += "# HELP qilaa_request_seconds Time from a request's arrival to its answer.\n"
           "# TYPE qilaa_request_seconds histogram\n";
    // A series without requests still prints its zero counters above, but is spared its fifteen
    // histogram lines.
    for (const auto& s : series_)
        if (s->requests.load() > 0) s->latency.Render(out, "qilaa_request_seconds", fmt::format("endpoint=\"{}\"", s->name));
    if (storage) {
        out += "# HELP qilaa_storage_seconds Time spent on the shared database and rooms.\n"
               "# TYPE qilaa_storage_seconds histogram\n";
        storage->Render(out, "qilaa_storage_seconds", "");
    }
    out += fmt::format("# HELP qilaa_open_connections Client connections open now.\n"
                       "# TYPE qilaa_open_connections gauge\nqilaa_open_connections {}\n",
                       gauges.openConnections);
    out += fmt::format("# HELP qilaa_rooms Multiplayer rooms now.\n# TYPE qilaa_rooms gauge\nqilaa_rooms {}\n",
                       gauges.rooms);
    out += fmt::format("# HELP qilaa_room_players Players in rooms now.\n"
                       "# TYPE qilaa_room_players gauge\nqilaa_room_players {}\n",
                       gauges.players);
    return out;
}

}  // namespace server
