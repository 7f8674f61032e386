#pragma once
// What one player was served since each level of the bank last started over: the ids in
// the order they were served (the stored form), and beside them a mark per question of
// one bank snapshot with a count per level, so that a fetch costs what its batch costs,
// not what the player's whole history does. The marks are made again only when the
// bank snapshot changes.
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
    bool Served(std::size_t index) const { return (served_[index / 64] >> (index % 64)) & 1; }
    std::size_t ServedOfLevel(Level level) const { return ofLevel_[static_cast<int>(level)]; }
    // Adds the question at `index` of the bank (nothing when it is in the list already).
    void Add(const QuestionBank& bank, std::size_t index);
    // The level starts over: its ids leave the list.
    void StartOver(const QuestionBank& bank, Level level);

private:
    void Mark(const QuestionBank& bank);
    void Set(std::size_t index) { served_[index / 64] |= std::uint64_t{1} << (index % 64); }
    void Clear(std::size_t index) { served_[index / 64] &= ~(std::uint64_t{1} << (index % 64)); }

    std::vector<int> ids_;
    std::weak_ptr<const QuestionBank> markedFor_;  // compared by owner: no reference count is touched
    bool marked_ = false;
    std::vector<std::uint64_t> served_;  // a bit by position in the bank: a few hundred bytes a player
    std::array<std::size_t, 3> ofLevel_{};
};

}  // namespace server
