#pragma once
// Chooses the questions of an ordinary fetch, leaning towards harder questions as the
// match goes on. A player is served every question of a level once before any of them
// comes back: the served list holds the ids served since each level last started over.
#include <cstdint>
#include <random>
#include <vector>

#include "server/model/QuestionBank.h"

namespace server {

inline constexpr std::size_t kBatchSize = 10;

struct ServedBatch {
    std::vector<std::size_t> indexes;  // into bank.Questions(), distinct, at most kBatchSize
    std::vector<int> served;           // the player's served list to keep from now on
};

// `served` lists the ids served so far (oldest first; ids no longer in the bank are
// dropped). Each question's level is drawn by the match position; within the level an
// unseen question is taken, and only when the level has none left does that level
// start over (its ids leave the served list), never repeating within the batch.
ServedBatch PickBatch(const QuestionBank& bank, const std::vector<int>& served, int order,
                      std::mt19937_64& rng);

// The served list after questions were fetched by id: they count as seen.
std::vector<int> Remember(std::vector<int> served, const std::vector<int>& fetched, const QuestionBank& bank);

}  // namespace server
