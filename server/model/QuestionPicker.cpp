#include "server/model/QuestionPicker.h"

#include <algorithm>
#include <array>
#include <cstdint>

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

// A level by weight; the weights are not all zero.
int DrawLevel(const std::array<double, kLevels>& w, std::mt19937_64& rng) {
    const double u = std::uniform_real_distribution<double>(0.0, w[0] + w[1] + w[2])(rng);
    double below = 0.0;
    int last = 0;
    for (int l = 0; l < kLevels; ++l) {
        if (w[l] <= 0.0) continue;
        below += w[l];
        last = l;
        if (u < below) return l;
    }
    return last;
}

}  // namespace

std::vector<std::size_t> PickBatch(const QuestionBank& bank, ServedQuestions& served, int order,
                                   std::mt19937_64& rng) {
    const std::size_t count = std::min(kBatchSize, bank.Size());
    const auto weights = Weights(order);
    std::vector<std::size_t> batch;
    batch.reserve(count);
    std::array<std::size_t, kLevels> inBatch{};
    while (batch.size() < count) {
        // A level can give a question while it has one not in this batch.
        std::array<double, kLevels> w{};
        for (int l = 0; l < kLevels; ++l)
            w[l] = inBatch[l] < bank.OfLevel(static_cast<Level>(l)).size() ? weights[l] : 0.0;
        if (w[0] + w[1] + w[2] <= 0.0) break;
        const auto level = static_cast<Level>(DrawLevel(w, rng));
        const auto& ofLevel = bank.OfLevel(level);
        // Every question of the level was served: it starts over with all of them except
        // those already in this batch.
        if (served.ServedOfLevel(level) == ofLevel.size()) {
            served.StartOver(bank, level);
            for (std::size_t index : batch)
                if (bank.LevelAt(index) == level) served.Add(bank, index);
        }
        // Any question of the level not served yet, each as likely as the others.
        const std::size_t unserved = ofLevel.size() - served.ServedOfLevel(level);
        const std::size_t n = std::uniform_int_distribution<std::size_t>(0, unserved - 1)(rng);
        const std::size_t pick = ofLevel[served.NthUnserved(level, n)];
        batch.push_back(pick);
        served.Add(bank, pick);
        ++inBatch[static_cast<int>(level)];
    }
    return batch;
}

void Remember(const QuestionBank& bank, ServedQuestions& served, const std::vector<int>& fetched) {
    for (const int id : fetched)
        if (const std::size_t index = bank.IndexOf(id); index != kNone) served.Add(bank, index);
}

}  // namespace server
