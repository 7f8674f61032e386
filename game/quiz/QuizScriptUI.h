#pragma once
// The quiz screen of every quiz scene: the two counters at the top, the time bar and the
// remaining seconds, the question and the four answer options. In the personal
// challenge it also follows the running score and the record live.
#include <array>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/SceneInstance.h"
#include "engine/ui/Bar.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/quiz/QuestionBodyScript.h"
#include "game/quiz/QuestionOptionScript.h"

namespace Tovaro::LevelUp {
class Score;
}

class QuizScriptUI : public engine::Component {
public:
    static constexpr engine::SceneInstance<QuizScriptUI> Instance{};
    engine::Handle<engine::ui::Text> BestRecord;
    engine::Handle<engine::ui::Text> CurrentScore;
    engine::Handle<engine::ui::Bar> Slider;
    engine::Handle<QuestionBodyScript> questionBody;
    engine::Handle<engine::ui::Text> RemainingTime;
    std::array<engine::Handle<QuestionOptionScript>, 4> options;
    engine::Handle<engine::ui::RectTransform> HeaderTransform;
    engine::Handle<engine::ui::RectTransform> TimerTransform;
    engine::Handle<engine::ui::RectTransform> TimeTransform;

    // The personal challenge's controller has the screen follow its score: the best
    // record, and the running score from 0 each time the screen is shown. Only in the
    // personal mode (the castle challenge runs in that mode and never asks); null stops.
    void FollowScore(Tovaro::LevelUp::Score* score);

    void optionsToDefaultColor();
    void OnNewRecord(Tovaro::LevelUp::Score& score, float value);
    void OnTempScoreUpdate(Tovaro::LevelUp::Score& score, float value);

    // A score or record as the counters write it: whole numbers without decimals.
    static std::string Number(float value);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    Tovaro::LevelUp::Score* LiveScore() const;
    Tovaro::LevelUp::Score* followed_ = nullptr;
    engine::ScopedConnection newRecord_;
    engine::ScopedConnection tempUpdate_;
};
