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

int LevelOf(const Question& q) { return static_cast<int>(q.level); }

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
    const auto& all = bank.Questions();
    const std::size_t count = std::min(kBatchSize, all.size());
    const auto weights = Weights(order);
    std::vector<std::size_t> batch;
    batch.reserve(count);
    std::array<std::size_t, kLevels> inBatch{};
    // The free questions of a level whose most are taken, listed once it is first drawn.
    std::array<std::vector<std::size_t>, kLevels> listed;
    std::array<bool, kLevels> isListed{};
    while (batch.size() < count) {
        // A level can give a question while it has one not in this batch.
        std::array<double, kLevels> w{};
        for (int l = 0; l < kLevels; ++l)
            w[l] = inBatch[l] < bank.OfLevel(static_cast<Level>(l)).size() ? weights[l] : 0.0;
        if (w[0] + w[1] + w[2] <= 0.0) break;
        const int level = DrawLevel(w, rng);
        const auto& ofLevel = bank.OfLevel(static_cast<Level>(level));
        // Every question of the level was served: it starts over with all of them except
        // those already in this batch.
        if (served.ServedOfLevel(static_cast<Level>(level)) == ofLevel.size()) {
            served.StartOver(bank, static_cast<Level>(level));
            for (std::size_t index : batch)
                if (LevelOf(all[index]) == level) served.Add(bank, index);
            isListed[level] = false;
        }
        const std::size_t free = ofLevel.size() - served.ServedOfLevel(static_cast<Level>(level));
        std::size_t pick = kNone;
        if (!isListed[level] && free * 4 >= ofLevel.size()) {
            // Most of the level is free: draw until a free one comes (under four draws on average).
            std::uniform_int_distribution<std::size_t> at(0, ofLevel.size() - 1);
            do pick = ofLevel[at(rng)];
            while (served.Served(pick));
        } else {
            auto& list = listed[level];
            if (!isListed[level]) {
                list.clear();
                for (std::size_t i : ofLevel)
                    if (!served.Served(i)) list.push_back(i);
                isListed[level] = true;
            }
            const std::size_t k = std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(rng);
            pick = list[k];
            list[k] = list.back();
            list.pop_back();
        }
        batch.push_back(pick);
        served.Add(bank, pick);
        ++inBatch[level];
    }
    return batch;
}

void Remember(const QuestionBank& bank, ServedQuestions& served, const std::vector<int>& fetched) {
    for (const int id : fetched)
        if (const std::size_t index = bank.IndexOf(id); index != kNone) served.Add(bank, index);
}

}  // namespace server
