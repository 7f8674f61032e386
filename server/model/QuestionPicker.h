#pragma once
// Chooses the questions of an ordinary fetch, leaning towards harder questions as the
// match goes on. A player is served every question of a level once before any of them
// comes back: the served list holds the ids served since each level last started over.
#include <cstdint>
#include <random>
#include <vector>

#include "server/model/QuestionBank.h"
#include "server/model/ServedQuestions.h"

namespace server {

inline constexpr std::size_t kBatchSize = 10;

// Picks a batch (positions in bank.Questions(), distinct, at most kBatchSize) and adds it
// to `served`, whose marks must be those of `bank`. Each question's level is drawn by the
// match position; within the level an unseen question is taken, and only when the level
// has none left does that level start over (its ids leave the served list), never
// repeating within the batch.
std::vector<std::size_t> PickBatch(const QuestionBank& bank, ServedQuestions& served, int order,
                                   std::mt19937_64& rng);

// Questions fetched by id count as seen (ids the bank does not hold are skipped).
void Remember(const QuestionBank& bank, ServedQuestions& served, const std::vector<int>& fetched);

}  // namespace server
