#pragma once
// Chooses the questions of an ordinary fetch: a batch the player was not served lately,
// leaning towards harder questions as the match goes on.
#include <cstdint>
#include <random>
#include <vector>

#include "server/model/QuestionBank.h"

namespace server {

inline constexpr std::size_t kBatchSize = 10;

// How many served ids are remembered per player: most of the bank, but never all of
// it, so that a player who has seen everything still gets the least recent ones.
std::size_t RecentWindow(std::size_t bankSize);

// `recent` lists the ids served lately, oldest first. Returns indexes into
// bank.Questions(), distinct, at most kBatchSize.
std::vector<std::size_t> PickBatch(const QuestionBank& bank, const std::vector<int>& recent,
                                   int order, std::mt19937_64& rng);

// The recent list after serving `served` (appended, oldest dropped past the window).
std::vector<int> Remember(std::vector<int> recent, const std::vector<int>& served,
                          std::size_t bankSize);

}  // namespace server
