/*
 * Give asks each reward whether it can be given, draws one of those that can and passes the call
 * on to it, then counts itself as given.
 */
#include "modules/levelup/RandomReward.h"

#include <random>
#include <utility>

#include "engine/Engine.h"

namespace Tovaro::LevelUp {

namespace {
// The engine's numbers, so that a seeded run repeats its picks.
int Pick(int count) {
    if (engine::Engine* e = engine::Engine::Current()) return e->Rng().Range(0, count);
    static std::mt19937 fallback{std::random_device{}()};
    // Both ends are included here, hence count - 1: three candidates yield 0, 1 or 2. The count
    // must be at least 1.
    return std::uniform_int_distribution<int>(0, count - 1)(fallback);
}
}  // namespace

RandomReward::RandomReward(std::string _Name, std::vector<Reward*> rewards)
    : Reward(std::move(_Name)), rewards_(std::move(rewards)) {
    std::erase(rewards_, nullptr);
}

void RandomReward::Give() {
    if (!CanGive()) return;
    std::vector<Reward*> candidates;
    for (Reward* reward : rewards_)
        if (reward->CanGive()) candidates.push_back(reward);
    // Leaving before StoreAsGiven keeps this reward's own count unchanged when there was nothing
    // to give.
    if (candidates.empty()) return;
    candidates[static_cast<std::size_t>(Pick(static_cast<int>(candidates.size())))]->Give();
    StoreAsGiven();
}

}  // namespace Tovaro::LevelUp
