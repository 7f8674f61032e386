#include "modules/levelup/LevelUpManager.h"

#include <vector>

#include "modules/levelup/LevelUpEvents.h"
#include "modules/levelup/Score.h"
#include "modules/store/NamedRegistry.h"

namespace Tovaro::LevelUp {

namespace {
// Never destroyed, like the store's registries: owners of scores may go away during exit.
struct LevelUpState {
    Store::NamedRegistry<Container> Containers;
    Store::NamedRegistry<Score> Scores;
    std::vector<std::shared_ptr<void>> Owned;
};
LevelUpState& State() {
    static LevelUpState* state = std::make_unique<LevelUpState>().release();
    return *state;
}
}  // namespace

void LevelUpManager::Keep(std::shared_ptr<void> object) { State().Owned.push_back(std::move(object)); }

void LevelUpManager::AddContainer(const std::string& name, Container& item) { State().Containers.Put(name, &item); }

Container* LevelUpManager::GetContainer(std::string_view _Name) { return State().Containers.Get(_Name); }

void LevelUpManager::AddScore(Score& score) { State().Scores.Put(score.GetName(), &score); }

Score* LevelUpManager::GetScore(std::string_view Name) { return State().Scores.Get(Name); }

void LevelUpManager::ForgetScore(const Score& score) { State().Scores.EraseIfSame(score.GetName(), &score); }

void LevelUpManager::ForgetContainer(const std::string& name, const Container& item) {
    State().Containers.EraseIfSame(name, &item);
}

void LevelUpManager::ResetForTesting() {
    auto& s = State();
    s.Containers.Clear();
    s.Scores.Clear();
    LevelUpEvents::ClearForTesting();
    auto owned = std::move(s.Owned);
    s.Owned.clear();
    while (!owned.empty()) owned.pop_back();
}

}  // namespace Tovaro::LevelUp
