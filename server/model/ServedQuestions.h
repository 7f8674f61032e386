#pragma once
// What one player was served since each level of the bank last started over: the ids in
// the order they were served (the stored form), and beside them, for one bank snapshot, a
// bit per question of each level, so that a fetch costs what its batch costs, not what
// the player's whole history does. The bits are made again only when the bank snapshot
// changes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "server/model/QuestionBank.h"

namespace server {

class ServedQuestions {
public:
    ServedQuestions() = default;
    explicit ServedQuestions(std::vector<int> ids) : ids_(std::move(ids)) {}

    // Oldest first.
    const std::vector<int>& Ids() const { return ids_; }

    // Makes the marks for `bank` unless they were made for this very snapshot. Ids the
    // bank does not hold and repeated ids leave the list.
    void Follow(const std::shared_ptr<const QuestionBank>& bank);
    // Makes the marks for `bank` in any case (a bank that is not a shared snapshot).
    void Follow(const QuestionBank& bank);

    // The following need the marks of the bank they are given positions of.
    std::size_t ServedOfLevel(Level level) const { return served_[static_cast<int>(level)]; }
    // The position in bank.OfLevel(level) of the level's `n`th question not served
    // (counted from 0; n < the level's size less ServedOfLevel).
    std::size_t NthUnserved(Level level, std::size_t n) const;
    // Adds the question at `index` of the bank (nothing when it is in the list already).
    void Add(const QuestionBank& bank, std::size_t index);
    // The level starts over: its ids leave the list.
    void StartOver(const QuestionBank& bank, Level level);

private:
    void Mark(const QuestionBank& bank);
    void Add(const QuestionBank& bank, std::size_t index, int id);

    std::vector<int> ids_;
    std::weak_ptr<const QuestionBank> markedFor_;  // compared by owner: no reference count is touched
    bool marked_ = false;
    // A bit per position of each level's list, set when served.
    std::array<std::vector<std::uint64_t>, 3> bits_;
    std::array<std::size_t, 3> served_{};
};

}  // namespace server
