/*
 * Keeps a player's id list, the served bits and the per-level counts in step. Follow has to run
 * before the calls that work on positions, because Mark sizes the bits from the bank and then
 * replays the stored ids through Add. Add and StartOver change all three together, and NthUnserved
 * reads only the bits.
 */
#include "server/model/ServedQuestions.h"

#include <algorithm>
#include <bit>

namespace server {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// A level's bits with none served. The clear bits past the level's end are never
// reached: they follow every position of the level.
std::vector<std::uint64_t> NoneServed(std::size_t size) { return std::vector<std::uint64_t>((size + 63) / 64, 0); }

}  // namespace

void ServedQuestions::Follow(const std::shared_ptr<const QuestionBank>& bank) {
    // Two pointers of which neither orders before the other share a control block. The weak
    // pointer keeps that block alive, so a later snapshot cannot pass for the old one by reusing
    // its address.
    const bool same = marked_ && !markedFor_.owner_before(bank) && !bank.owner_before(markedFor_);
    if (same) return;
    Mark(*bank);
    markedFor_ = bank;
}

void ServedQuestions::Follow(const QuestionBank& bank) {
    Mark(bank);
    markedFor_.reset();
}

void ServedQuestions::Mark(const QuestionBank& bank) {
    for (int l = 0; l < 3; ++l) bits_[l] = NoneServed(bank.OfLevel(static_cast<Level>(l)).size());
    served_ = {};
    // Add appends to ids_, so the old list is moved out before it is walked.
    std::vector<int> ids = std::move(ids_);
    ids_.clear();
    ids_.reserve(ids.size());
    for (const int id : ids)
        if (const std::size_t index = bank.IndexOf(id); index != kNone) Add(bank, index, id);
    marked_ = true;
}

std::size_t ServedQuestions::NthUnserved(Level level, std::size_t n) const {
    const auto& bits = bits_[static_cast<int>(level)];
    for (std::size_t w = 0; w < bits.size(); ++w) {
        std::uint64_t unserved = ~bits[w];
        const auto count = static_cast<std::size_t>(std::popcount(unserved));
        if (n >= count) {
            n -= count;
            continue;
        }
        // With positions 0, 1 and 3 served and n = 1, the clear positions start 2, 4, 5; one round
        // drops 2 and the count of trailing zeros gives 4.
        for (; n > 0; --n) unserved &= unserved - 1;  // drop the lowest clear position
        return w * 64 + static_cast<std::size_t>(std::countr_zero(unserved));
    }
    return kNone;
}

void ServedQuestions::Add(const QuestionBank& bank, std::size_t index) { Add(bank, index, bank.Questions()[index].id); }

void ServedQuestions::Add(const QuestionBank& bank, std::size_t index, int id) {
    const int level = static_cast<int>(bank.LevelAt(index));
    const std::size_t at = bank.PositionInLevel(index);
    std::uint64_t& word = bits_[level][at / 64];
    const std::uint64_t bit = std::uint64_t{1} << (at % 64);
    // A set bit means the id is listed already; this is also how repeated stored ids vanish during
    // Mark.
    if (word & bit) return;
    word |= bit;
    ++served_[level];
    ids_.push_back(id);
}

void ServedQuestions::StartOver(const QuestionBank& bank, Level level) {
    std::erase_if(ids_, [&](int id) {
        const std::size_t index = bank.IndexOf(id);
        return index != kNone && bank.LevelAt(index) == level;
    });
    bits_[static_cast<int>(level)] = NoneServed(bank.OfLevel(level).size());
    served_[static_cast<int>(level)] = 0;
}

}  // namespace server
