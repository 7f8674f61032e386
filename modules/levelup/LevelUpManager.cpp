/*
 * Each call looks up the running engine's LevelUpState afresh, so nothing is cached between runs.
 * Registering and finding go through RunService, while the two Forget methods use FindRunService
 * and do nothing when it yields null.
 */
#include "modules/levelup/LevelUpManager.h"

#include <vector>

#include "modules/levelup/LevelUpEvents.h"
#include "modules/levelup/LevelUpState.h"
#include "modules/levelup/Score.h"
#include "engine/RunServices.h"

namespace Tovaro::LevelUp {

namespace {
LevelUpState& State() { return engine::RunService<LevelUpState>(); }
}  // namespace

// Popping from the back destroys the newest object first, an order a vector's own destructor does
// not promise. This body runs before the members go, so the registries and events are still alive
// meanwhile.
LevelUpState::~LevelUpState() {
    while (!Owned.empty()) Owned.pop_back();
}

void LevelUpManager::Keep(std::shared_ptr<void> object) { State().Owned.push_back(std::move(object)); }

void LevelUpManager::AddContainer(const std::string& name, Container& item) { State().Containers.Put(name, &item); }

Container* LevelUpManager::GetContainer(std::string_view _Name) { return State().Containers.Get(_Name); }

void LevelUpManager::AddScore(Score& score) { State().Scores.Put(score.GetName(), &score); }

Score* LevelUpManager::GetScore(std::string_view Name) { return State().Scores.Get(Name); }

void LevelUpManager::ForgetScore(const Score& score) {
    if (auto* s = engine::FindRunService<LevelUpState>()) s->Scores.EraseIfSame(score.GetName(), &score);
}

void LevelUpManager::ForgetContainer(const std::string& name, const Container& item) {
    if (auto* s = engine::FindRunService<LevelUpState>()) s->Containers.EraseIfSame(name, &item);
}

}  // namespace Tovaro::LevelUp
