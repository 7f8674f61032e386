#include "server/model/ServedQuestions.h"

#include <algorithm>

namespace server {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

}  // namespace

void ServedQuestions::Follow(const std::shared_ptr<const QuestionBank>& bank) {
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
    served_.assign((bank.Size() + 63) / 64, 0);
    ofLevel_ = {};
    std::size_t kept = 0;
    for (const int id : ids_) {
        const std::size_t index = bank.IndexOf(id);
        if (index == kNone || Served(index)) continue;
        Set(index);
        ++ofLevel_[static_cast<int>(bank.Questions()[index].level)];
        ids_[kept++] = id;
    }
    ids_.resize(kept);
    marked_ = true;
}

void ServedQuestions::Add(const QuestionBank& bank, std::size_t index) {
    if (Served(index)) return;
    Set(index);
    const Question& q = bank.Questions()[index];
    ++ofLevel_[static_cast<int>(q.level)];
    ids_.push_back(q.id);
}

void ServedQuestions::StartOver(const QuestionBank& bank, Level level) {
    std::erase_if(ids_, [&](int id) {
        const std::size_t index = bank.IndexOf(id);
        return index != kNone && bank.Questions()[index].level == level;
    });
    for (const std::size_t index : bank.OfLevel(level)) Clear(index);
    ofLevel_[static_cast<int>(level)] = 0;
}

}  // namespace server
