#pragma once
// The personal challenge's intro panel: shows the best record and follows it live.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/ui/Text.h"

namespace Tovaro::LevelUp {
class Score;
}

class PersonalChallengeIntroUI : public engine::Component {
public:
    engine::Handle<engine::ui::Text> BestRecord;

    // The controller has the panel follow its score (null stops).
    void FollowScore(Tovaro::LevelUp::Score* score);
    void OnNewRecord(Tovaro::LevelUp::Score& score, float value);

protected:
    void OnDestroy() override;

private:
    engine::ScopedConnection newRecord_;
};
