/*
 * Hands out the score registered under a name, or creates one that LevelUpManager owns.
 */
#include "modules/levelup/ScoreTemplate.h"

#include "modules/levelup/LevelUpManager.h"
#include "modules/levelup/Score.h"
#include "platform/Log.h"

namespace Tovaro::LevelUp {

Score& ScoreTemplate::Clone(const std::string& Name) {
    Score* score = LevelUpManager::GetScore(Name);
    if (score != nullptr) {
        platform::Log::Warning("Tried to clone an existing score `{}`, it is better to have identical scores names",
                               Name);
    } else {
        score = &LevelUpManager::Create<Score>(*this, Name);
    }
    // Set is used rather than a plain assignment so that the restart is announced, for a reused
    // score as well.
    score->Set(initialValue_);
    return *score;
}

}  // namespace Tovaro::LevelUp
