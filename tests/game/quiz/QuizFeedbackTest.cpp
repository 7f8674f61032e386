// What the quiz screen says about each moment besides the colours: the countdown's last
// seconds in red, a drawn tick and cross on the answers, the "+1" of a right answer, and
// the banner of a time-out naming the right answer.
#include "QuizFixture.h"
#include "game/quiz/QuizFeedbackUI.h"
#include "game/ui/Palette.h"

namespace {

using QuizFeedback = QuizFixture;

bool Shown(engine::GameObject* o) { return o && o->ActiveInHierarchy(); }

TEST_F(QuizFeedback, MarksTheAnswersAndSaysWhenTheTimeIsUp) {
    ASSERT_TRUE(Fetch());
    SetLevels("");  // 12 seconds a question
    StartMatch();
    Settle();
    auto* root = screen->Owner().FindChild("options");
    ASSERT_TRUE(root);
    auto mark = [&](int i) { return Option(i).Owner().FindChild("Option" + std::to_string(i) + "Mark"); };
    auto* banner = screen->Owner().FindChild("TimeUp");
    auto* pop = screen->Owner().FindChild("Header")->FindChild("ScorePop");
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Shown(mark(i))) << i;
    EXPECT_FALSE(Shown(banner));

    // A wrong pick: a cross on it, a tick on the right one, nothing on the others.
    const int right = RightIndex(), wrong = WrongIndex();
    Press(wrong);
    engine.Step(0.05);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Shown(mark(i)), i == right || i == wrong) << i;
    EXPECT_FALSE(Shown(pop)) << "no +1 for a wrong answer";

    // The next question starts clean; a right pick pops the +1, which goes again.
    quiz->ShowQuestion();
    Settle();
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(Shown(mark(i))) << i;
    Press(RightIndex());
    engine.Step(0.05);
    EXPECT_TRUE(Shown(mark(RightIndex())));
    EXPECT_TRUE(Shown(pop));
    engine.RunFor(1.5, 0.05);
    EXPECT_FALSE(Shown(pop));

    // The countdown turns red for its last five seconds only.
    quiz->ShowQuestion();
    Settle();
    EXPECT_EQ(screen->Slider->FillColor(), engine::ui::style::kBarFill);
    engine.RunFor(12 - 0.7 - 5.2, 0.05);
    EXPECT_EQ(screen->Slider->FillColor(), engine::ui::style::kBarFill);
    engine.RunFor(0.5, 0.05);
    EXPECT_EQ(screen->Slider->FillColor(), palette::Warning);

    // Time up: the banner with the right answer, its tick, and no option coloured.
    engine.RunFor(5, 0.05);
    ASSERT_EQ(events.back(), "TimeIsUp");
    ASSERT_TRUE(Shown(banner));
    auto* answer = banner->FindChild("RightAnswerText")->GetComponent<engine::ui::Text>();
    EXPECT_NE(answer->Logical().find(QuizManager::CurrentQuestion().Options[static_cast<std::size_t>(RightIndex())]),
              std::string::npos);
    EXPECT_TRUE(Shown(mark(RightIndex())));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Option(i).Image->GetColor(), engine::ui::style::kOption) << i;
    EXPECT_EQ(screen->Slider->FillColor(), engine::ui::style::kBarFill) << "the red ends with the question";

    quiz->ShowQuestion();
    engine.Step(0.05);
    EXPECT_FALSE(Shown(banner));
}

}  // namespace
