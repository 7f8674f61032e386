#include "server/model/QuestionPicker.h"

#include <algorithm>
#include <array>

namespace server {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
constexpr int kLevels = 3;

// Level weights (easy, medium, hard) for the position in the match: mostly easy at the
// start, mostly hard from the thirtieth question on.
std::array<double, kLevels> Weights(int order) {
    const double t = std::clamp(order, 0, 30) / 30.0;
    return {0.6 - 0.45 * t, 0.3, 0.1 + 0.5 * t};
}

int LevelOf(const Question& q) { return static_cast<int>(q.level); }

// Marks per question of the bank while a batch is chosen.
enum Mark : char { kUnseen = 0, kSeen = 1, kInBatch = 2 };

}  // namespace

ServedBatch PickBatch(const QuestionBank& bank, const std::vector<int>& served, int order,
                      std::mt19937_64& rng) {
    const auto& all = bank.Questions();
    const std::size_t count = std::min(kBatchSize, all.size());

    // Scratch space reused by each worker thread: this runs on every fetch.
    thread_local std::vector<char> mark;
    thread_local std::array<std::vector<std::size_t>, kLevels> unseen;
    mark.assign(all.size(), kUnseen);
    for (int id : served) {
        const std::size_t index = bank.IndexOf(id);
        if (index != kNone) mark[index] = kSeen;
    }
    for (auto& pool : unseen) pool.clear();
    std::array<std::size_t, kLevels> levelSize{};
    for (std::size_t i = 0; i < all.size(); ++i) {
        ++levelSize[LevelOf(all[i])];
        if (mark[i] == kUnseen) unseen[LevelOf(all[i])].push_back(i);
    }

    std::array<bool, kLevels> startedOver{};
    std::array<std::size_t, kLevels> inBatch{};
    const auto weights = Weights(order);
    ServedBatch out;
    out.indexes.reserve(count);
    while (out.indexes.size() < count) {
        // A level can give a question while it has one not in this batch.
        std::array<double, kLevels> w{};
        for (int l = 0; l < kLevels; ++l) w[l] = inBatch[l] < levelSize[l] ? weights[l] : 0.0;
        if (w[0] + w[1] + w[2] <= 0.0) break;
        std::discrete_distribution<int> levelPick(w.begin(), w.end());
        const int level = levelPick(rng);
        auto& pool = unseen[level];
        if (pool.empty()) {
            // Every question of the level was served: it starts over with all of them
            // except those already in this batch.
            startedOver[level] = true;
            for (std::size_t i = 0; i < all.size(); ++i) {
                if (LevelOf(all[i]) == level && mark[i] == kSeen) {
                    mark[i] = kUnseen;
                    pool.push_back(i);
                }
            }
        }
        std::uniform_int_distribution<std::size_t> at(0, pool.size() - 1);
        const std::size_t k = at(rng);
        out.indexes.push_back(pool[k]);
        mark[pool[k]] = kInBatch;
        ++inBatch[level];
        pool[k] = pool.back();
        pool.pop_back();
    }

    // The served list keeps its order; a level that started over keeps none of its old ids.
    out.served.reserve(served.size() + out.indexes.size());
    for (int id : served) {
        const std::size_t index = bank.IndexOf(id);
        if (index == kNone || mark[index] == kInBatch) continue;
        if (startedOver[LevelOf(all[index])]) continue;
        out.served.push_back(id);
    }
    for (std::size_t index : out.indexes) out.served.push_back(all[index].id);
    return out;
}

std::vector<int> Remember(std::vector<int> served, const std::vector<int>& fetched, const QuestionBank& bank) {
    std::vector<char> present(bank.Size(), 0);
    std::vector<int> kept;
    kept.reserve(served.size() + fetched.size());
    auto keep = [&](int id) {
        const std::size_t index = bank.IndexOf(id);
        if (index == kNone || present[index]) return;
        present[index] = 1;
        kept.push_back(id);
    };
    for (int id : served) keep(id);
    for (int id : fetched) keep(id);
    return kept;
}

}  // namespace server
