#pragma once
// What the quiz screen says about each moment of play, beside the colours the options
// take: the countdown turns red in its last seconds, a right answer gets a drawn tick and
// a "+1" that pops over the running score, a wrong pick a cross and a shake, and when
// the time runs out a banner says so and names the right answer, which gets its tick.
// The marks are drawn shapes as well as colours, so colour-blind players can tell too.
#include <array>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Bar.h"
#include "engine/ui/ClipPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class QuizManager;
class QuestionOptionScript;

class QuizFeedbackUI : public engine::Component {
public:
    static constexpr float WarningSeconds = 5;
    static constexpr const char* TimeUpText = "انتهى الوقت";
    static constexpr const char* ShakeClip = "Shake";

    // One mark per option (a tick or a cross is set when shown), hidden between answers.
    std::array<engine::Handle<engine::ui::Image>, 4> Marks;
    engine::Handle<engine::ui::Bar> Slider;
    engine::Handle<engine::ui::Image> TimeBadge;
    engine::Handle<engine::GameObject> TimeUpBanner;
    engine::Handle<engine::ui::Text> RightAnswerText;
    engine::Handle<engine::ui::Text> ScorePop;

    // The quiz controller it follows; left empty, the running one is taken when it starts.
    engine::Handle<QuizManager> Quiz;

protected:
    void Awake() override;
    void Start() override;
    void Update(float dt) override;

private:
    void Clear();
    void OnAnswer(QuestionOptionScript& picked);
    void OnTimeUp();
    void Mark(int option, bool right);
    int OptionIndex(const QuestionOptionScript& option) const;

    bool warning_ = false;
    float popLeft_ = 0;
};
