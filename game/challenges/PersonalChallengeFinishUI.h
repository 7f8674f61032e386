#pragma once
// The personal challenge's finish panel: the record, the points of the match just
// ended and the record's worth in gold, written each time the panel opens.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/ui/Text.h"

class PersonalChallengeFinishUI : public engine::Component {
public:
    engine::Handle<engine::ui::Text> BestRecord;
    engine::Handle<engine::ui::Text> CurrentScore;
    engine::Handle<engine::ui::Text> Golds;
    // The free matches left, repeated on this panel; optional.
    engine::Handle<engine::ui::Text> RemainingFree;
    // Why the match ended, and the badge shown when it set a new record (both optional).
    engine::Handle<engine::ui::Text> Reason;
    engine::Handle<engine::GameObject> NewRecordBadge;

    static constexpr const char* WrongAnswerText = "انتهت المباراة بإجابة خاطئة";
    static constexpr const char* TimeUpText = "انتهت المباراة بانتهاء الوقت";
    static constexpr const char* NewRecordText = "رقم قياسي جديد!";

protected:
    void OnEnable() override;
};
