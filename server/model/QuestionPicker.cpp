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

enum Mark : char { kUnseen = 0, kSeen = 1, kInBatch = 2 };

// A mark per question of the bank, cleared in constant time: a mark counts only when
// its stamp is the current round's. A fetch so costs what its served list and its batch
// cost, not what the bank's size does.
class Marks {
public:
    void StartRound(std::size_t questions) {
        if (stamp_.size() != questions || ++round_ == 0) {
            stamp_.assign(questions, 0);
            mark_.assign(questions, kUnseen);
            round_ = 1;
        }
    }
    Mark Get(std::size_t i) const { return stamp_[i] == round_ ? mark_[i] : kUnseen; }
    void Set(std::size_t i, Mark m) {
        stamp_[i] = round_;
        mark_[i] = m;
    }

private:
    std::vector<std::uint32_t> stamp_;
    std::vector<Mark> mark_;
    std::uint32_t round_ = 0;
};

// Scratch reused by each thread: this runs on every fetch.
Marks& ThreadMarks() {
    thread_local Marks marks;
    return marks;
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

ServedBatch PickBatch(const QuestionBank& bank, const std::vector<int>& served, int order,
                      std::mt19937_64& rng) {
    const auto& all = bank.Questions();
    const std::size_t count = std::min(kBatchSize, all.size());

    Marks& marks = ThreadMarks();
    marks.StartRound(all.size());
    std::array<std::size_t, kLevels> seen{};
    for (int id : served) {
        const std::size_t index = bank.IndexOf(id);
        if (index == kNone || marks.Get(index) != kUnseen) continue;
        marks.Set(index, kSeen);
        ++seen[LevelOf(all[index])];
    }

    // A level that started over counts its served questions as unseen again.
    std::array<bool, kLevels> startedOver{};
    std::array<std::size_t, kLevels> inBatch{};
    auto available = [&](std::size_t i) {
        const Mark m = marks.Get(i);
        return m == kUnseen || (m == kSeen && startedOver[LevelOf(all[i])]);
    };
    const auto weights = Weights(order);
    ServedBatch out;
    out.indexes.reserve(count);
    // The free questions of a level whose most are taken, listed once it is first drawn.
    std::array<std::vector<std::size_t>, kLevels> listed;
    std::array<bool, kLevels> isListed{};
    while (out.indexes.size() < count) {
        // A level can give a question while it has one not in this batch.
        std::array<double, kLevels> w{};
        for (int l = 0; l < kLevels; ++l)
            w[l] = inBatch[l] < bank.OfLevel(static_cast<Level>(l)).size() ? weights[l] : 0.0;
        if (w[0] + w[1] + w[2] <= 0.0) break;
        const int level = DrawLevel(w, rng);
        const auto& ofLevel = bank.OfLevel(static_cast<Level>(level));
        // Every question of the level was served: it starts over with all of them except
        // those already in this batch.
        if (!startedOver[level] && seen[level] + inBatch[level] == ofLevel.size()) {
            startedOver[level] = true;
            seen[level] = 0;
            isListed[level] = false;
        }
        const std::size_t free = ofLevel.size() - seen[level] - inBatch[level];
        std::size_t pick = kNone;
        if (!isListed[level] && free * 4 >= ofLevel.size()) {
            // Most of the level is free: draw until a free one comes (under four draws on average).
            std::uniform_int_distribution<std::size_t> at(0, ofLevel.size() - 1);
            do pick = ofLevel[at(rng)];
            while (!available(pick));
        } else {
            auto& list = listed[level];
            if (!isListed[level]) {
                list.clear();
                for (std::size_t i : ofLevel)
                    if (available(i)) list.push_back(i);
                isListed[level] = true;
            }
            const std::size_t k = std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(rng);
            pick = list[k];
            list[k] = list.back();
            list.pop_back();
        }
        out.indexes.push_back(pick);
        marks.Set(pick, kInBatch);
        ++inBatch[level];
    }

    // The served list keeps its order; a level that started over keeps none of its old ids.
    out.served.reserve(served.size() + out.indexes.size());
    for (int id : served) {
        const std::size_t index = bank.IndexOf(id);
        if (index == kNone || marks.Get(index) == kInBatch) continue;
        if (startedOver[LevelOf(all[index])]) continue;
        out.served.push_back(id);
    }
    for (std::size_t index : out.indexes) out.served.push_back(all[index].id);
    return out;
}

std::vector<int> Remember(std::vector<int> served, const std::vector<int>& fetched, const QuestionBank& bank) {
    Marks& present = ThreadMarks();
    present.StartRound(bank.Size());
    std::vector<int> kept;
    kept.reserve(served.size() + fetched.size());
    auto keep = [&](int id) {
        const std::size_t index = bank.IndexOf(id);
        if (index == kNone || present.Get(index) != kUnseen) return;
        present.Set(index, kSeen);
        kept.push_back(id);
    };
    for (int id : served) keep(id);
    for (int id : fetched) keep(id);
    return kept;
}

}  // namespace server
