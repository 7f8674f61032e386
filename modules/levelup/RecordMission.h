#pragma once
// Reach a score threshold during the parent level: listens to its record gate only while
// that level runs.
#include <string>
#include <vector>

#include "modules/levelup/Mission.h"

namespace Tovaro::LevelUp {

class Score;

class RecordMission : public Mission {
public:
    RecordMission(std::string _Name, std::vector<Reward*> _Rewards, LevelUp::Score& score, float threshold);

    LevelUp::Score& Score() const { return *score_; }
    float Threshold() const { return threshold_; }

    void ParentLevelIsStarted(Level& level) override;
    void ParentLevelIsEnded(Level& level) override;

private:
    LevelUp::Score* score_;
    float threshold_;
};

}  // namespace Tovaro::LevelUp
