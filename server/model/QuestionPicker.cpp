#include "server/model/QuestionPicker.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace server {

std::size_t RecentWindow(std::size_t bankSize) {
    return std::min<std::size_t>(500, bankSize * 3 / 4);
}

namespace {

// Level weights (easy, medium, hard) for the position in the match: mostly easy at the
// start, mostly hard from the thirtieth question on.
std::array<double, 3> Weights(int order) {
    const double t = std::clamp(order, 0, 30) / 30.0;
    return {0.6 - 0.45 * t, 0.3, 0.1 + 0.5 * t};
}

}  // namespace

std::vector<std::size_t> PickBatch(const QuestionBank& bank, const std::vector<int>& recent,
                                   int order, std::mt19937_64& rng) {
    const auto& all = bank.Questions();
    const std::size_t count = std::min(kBatchSize, all.size());
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Scratch space reused by each worker thread: this runs on every fetch.
    thread_local std::vector<char> seen;
    thread_local std::array<std::vector<std::size_t>, 3> fresh;
    seen.assign(all.size(), 0);
    for (int id : recent) {
        const std::size_t index = bank.IndexOf(id);
        if (index != kNone) seen[index] = 1;
    }
    for (auto& pool : fresh) pool.clear();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!seen[i]) fresh[static_cast<int>(all[i].level)].push_back(i);
    }

    const auto weights = Weights(order);
    std::vector<std::size_t> batch;
    batch.reserve(count);
    while (batch.size() < count) {
        std::array<double, 3> w{};
        for (int l = 0; l < 3; ++l) w[l] = fresh[l].empty() ? 0.0 : weights[l];
        if (w[0] + w[1] + w[2] <= 0.0) break;
        std::discrete_distribution<int> levelPick(w.begin(), w.end());
        auto& pool = fresh[levelPick(rng)];
        std::uniform_int_distribution<std::size_t> at(0, pool.size() - 1);
        const std::size_t k = at(rng);
        batch.push_back(pool[k]);
        seen[pool[k]] = 2;
        pool[k] = pool.back();
        pool.pop_back();
    }
    // Everything fresh is used up: fill with the questions served longest ago.
    for (int id : recent) {
        if (batch.size() >= count) break;
        const std::size_t index = bank.IndexOf(id);
        if (index != kNone && seen[index] == 1) {
            seen[index] = 2;
            batch.push_back(index);
        }
    }
    return batch;
}

std::vector<int> Remember(std::vector<int> recent, const std::vector<int>& served,
                          std::size_t bankSize) {
    // A served id moves to the newest end rather than appearing twice.
    std::unordered_set<int> now(served.begin(), served.end());
    std::erase_if(recent, [&](int id) { return now.count(id) > 0; });
    std::unordered_set<int> added;
    for (int id : served) {
        if (added.insert(id).second) recent.push_back(id);
    }
    const std::size_t window = RecentWindow(bankSize);
    if (recent.size() > window) recent.erase(recent.begin(), recent.end() - static_cast<std::ptrdiff_t>(window));
    return recent;
}

}  // namespace server
