// The two helps through the quiz's events: fifty-fifty and change question, once per
// match, off between an answer and the next question.
#include <algorithm>
#include <set>

#include "QuizFixture.h"
#include "engine/ui/CanvasGroup.h"

namespace {

class QuizHelps : public QuizFixture {
public:
    // Half-way through their leaving the taken answers are smaller and fainter, still on
    // screen; at its end they are hidden.
    void VanishHalfway(const std::set<int>& taken) {
        engine.RunFor(0.15, 0.05);
        for (int i : taken) {
            EXPECT_TRUE(Option(i).IsShown());
            EXPECT_LT(Scale(i), 1);
            EXPECT_LT(engine::ui::CanvasGroup::AlphaOf(Option(i).Owner()), 1);
        }
        engine.RunFor(0.25, 0.05);
    }
    float Scale(int i) { return Option(i).GetComponent<engine::ui::RectTransform>()->LocalScale().x; }
};

std::set<int> Hidden(QuizFixture& f) {
    std::set<int> hidden;
    for (int i = 0; i < 4; ++i)
        if (!f.screen->options[static_cast<std::size_t>(i)]->IsShown()) hidden.insert(i);
    return hidden;
}

TEST_F(QuizHelps, FiftyFiftyHidesTwoWrongAnswersUntilTheNextQuestion) {
    ASSERT_TRUE(Fetch());
    ASSERT_TRUE(Fetch());
    StartMatch();
    auto* fifty = helps->FiftyFifty.Get();
    std::set<std::set<int>> seen;
    // Every question of a few matches: never the right answer, always exactly two.
    for (int match = 0; match < 6; ++match) {
        Settle();
        Press(fifty);
        std::set<int> taken;
        for (int i = 0; i < 4; ++i)
            if (Option(i).removedByHelp) taken.insert(i);
        EXPECT_TRUE(Hidden(*this).empty()) << "the taken answers leave with an animation";
        Press(*taken.begin());
        EXPECT_TRUE(quiz->canChooseOption) << "a vanishing answer cannot be pressed";
        VanishHalfway(taken);
        const auto hidden = Hidden(*this);
        EXPECT_EQ(hidden, taken);
        EXPECT_EQ(hidden.size(), 2u);
        EXPECT_FALSE(hidden.contains(RightIndex()));
        seen.insert(hidden);
        Press(*hidden.begin());
        EXPECT_TRUE(quiz->canChooseOption) << "a hidden answer cannot be pressed";
        EXPECT_FALSE(fifty->canUse);
        EXPECT_FALSE(fifty->ItemButton->Interactable());
        Press(RightIndex());
        quiz->ShowQuestion();
        Settle();
        EXPECT_TRUE(Hidden(*this).empty()) << "the next question shows all four";
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(Scale(i), 1);
            EXPECT_NEAR(engine::ui::CanvasGroup::AlphaOf(Option(i).Owner()), 1, 0.01);
        }
        quiz->EndGame();
        StartMatch();  // a new match: the help is back
        engine.Step(0);
        EXPECT_TRUE(fifty->canUse);
        EXPECT_TRUE(fifty->isEnabled);
    }
    EXPECT_GT(seen.size(), 1u) << "the wrong answer that stays is chosen at random";

    // Cut short by the next question, the leaving answers come back whole with it.
    quiz->EndGame();
    StartMatch();
    Settle();
    Press(fifty);
    engine.RunFor(0.1, 0.05);
    quiz->ShowQuestion();
    Settle();
    EXPECT_TRUE(Hidden(*this).empty());
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(Scale(i), 1);
    // Cut short by the end of the match, they stay whole once it has ended.
    quiz->EndGame();
    StartMatch();
    Settle();
    Press(fifty);
    engine.RunFor(0.1, 0.05);
    quiz->EndGame();
    engine.RunFor(0.5, 0.05);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Option(i).IsShown());
        EXPECT_FLOAT_EQ(Scale(i), 1);
        EXPECT_FLOAT_EQ(engine::ui::CanvasGroup::AlphaOf(Option(i).Owner()), 1);
    }
    StartMatch();

    // Used during the options' entrance, the answers it took stay away.
    quiz->ShowQuestion();
    engine.Step(0);
    Press(fifty);
    Settle();
    EXPECT_EQ(Hidden(*this).size(), 2u);
    // The end of the match brings them back too.
    quiz->EndGame();
    EXPECT_TRUE(Hidden(*this).empty());
}

TEST_F(QuizHelps, OffFromTheAnswerOrATimeOutToTheNextQuestion) {
    ASSERT_TRUE(Fetch());
    SetLevels("");
    StartMatch();
    engine.Step(0);
    auto* fifty = helps->FiftyFifty.Get();
    auto* change = helps->ChangeQuestion.Get();
    Settle();
    Press(WrongIndex());
    for (auto* help : {static_cast<QuestionHelpItem*>(fifty), static_cast<QuestionHelpItem*>(change)}) {
        EXPECT_FALSE(help->isEnabled);
        EXPECT_TRUE(help->canUse);
        EXPECT_FALSE(help->ItemButton->Interactable());
    }
    const int order = quiz->QuestionOrder;
    Press(change);
    EXPECT_EQ(quiz->QuestionOrder, order) << "a help cannot be pressed after the answer";
    quiz->ShowQuestion();
    EXPECT_TRUE(fifty->isEnabled);
    EXPECT_TRUE(change->ItemButton->Interactable());

    engine.RunFor(13, 0.05);
    EXPECT_EQ(events.back(), "TimeIsUp");
    // Before, the helps stayed on: the change-question help during the end delay opened a
    // new question that scored and paid after the time had run out.
    for (auto* help : {static_cast<QuestionHelpItem*>(fifty), static_cast<QuestionHelpItem*>(change)}) {
        EXPECT_FALSE(help->isEnabled);
        EXPECT_FALSE(help->ItemButton->Interactable());
    }
    const int afterTimeOut = quiz->QuestionOrder;
    Press(change);
    EXPECT_EQ(quiz->QuestionOrder, afterTimeOut) << "no new question after the time ran out";
    EXPECT_TRUE(change->canUse) << "not spent";
    quiz->ShowQuestion();
    EXPECT_TRUE(change->isEnabled) << "back with the next question";
}

TEST_F(QuizHelps, BadgesCountTheUsesLeftAndAnOffHelpSaysWhy) {
    ASSERT_TRUE(Fetch());
    SetLevels("");
    StartMatch();
    Settle();
    auto* fifty = helps->FiftyFifty.Get();
    auto* change = helps->ChangeQuestion.Get();
    auto* hint = fifty->Hint.Get();
    ASSERT_TRUE(fifty->Badge && change->Badge && hint);
    ASSERT_EQ(change->Hint.Get(), hint) << "one hint for the row";
    EXPECT_EQ(fifty->Badge->Amount->Logical(), "1");
    EXPECT_FALSE(hint->IsShown());

    Press(fifty);
    EXPECT_EQ(fifty->Badge->Amount->Logical(), "0");
    EXPECT_FALSE(fifty->Badge->Affordable());
    EXPECT_EQ(change->Badge->Amount->Logical(), "1");
    // A tap on the used help says why (the player's tap reaches a greyed-out button).
    fifty->ItemButton->OnRefusedClick();
    EXPECT_TRUE(hint->IsShown());
    EXPECT_EQ(hint->Line->Logical(), QuestionHelpItem::UsedText);
    // Between the answer and the next question the unused one says when it comes back.
    Press(RightIndex());
    change->ItemButton->OnRefusedClick();
    EXPECT_EQ(hint->Line->Logical(), QuestionHelpItem::NextQuestionText);
    EXPECT_EQ(change->Badge->Amount->Logical(), "1") << "not spent";
    engine.RunFor(HintUI::ShowSeconds + 0.1, 0.05);
    EXPECT_FALSE(hint->IsShown()) << "the hint goes by itself";
    EXPECT_FALSE(hint->Line->Owner().ActiveInHierarchy());

    quiz->EndGame();
    StartMatch();
    engine.Step(0);
    EXPECT_EQ(fifty->Badge->Amount->Logical(), "1") << "back for the next match";
    EXPECT_TRUE(fifty->ItemButton->Interactable());
}

TEST_F(QuizHelps, ChangeQuestionCountsAsANewQuestionAloneButKeepsTheNumberOnline) {
    struct Case {
        QuizMode mode;
        int shownAs;
    };
    for (const Case c : {Case{QuizMode::PersonalChallange, 5}, Case{QuizMode::OnlineChallange, 4}}) {
        SCOPED_TRACE(QuizModeName(c.mode));
        QuizManager::Mode() = c.mode;
        QuizManager::QuestionsQueue().clear();
        ASSERT_TRUE(Fetch());
        StartMatch();
        for (int i = 0; i < 3; ++i) {
            Settle();
            Press(RightIndex());
            quiz->ShowQuestion();
        }
        ASSERT_EQ(quiz->QuestionOrder, 4);
        const auto replaced = QuizManager::CurrentQuestion().Id;
        const auto next = QuizManager::QuestionsQueue().front().Id;
        engine.RunFor(5, 0.05);
        events.clear();
        Press(helps->ChangeQuestion.Get());
        EXPECT_EQ(quiz->QuestionOrder, c.shownAs);
        EXPECT_EQ(events, (std::vector<std::string>{"Loaded", "NewQuestion " + std::to_string(c.shownAs)}));
        EXPECT_NE(QuizManager::CurrentQuestion().Id, replaced);
        EXPECT_EQ(QuizManager::CurrentQuestion().Id, next);
        EXPECT_FLOAT_EQ(quiz->timer, 0) << "the replacement has its own full countdown";
        EXPECT_TRUE(quiz->canChooseOption);
        EXPECT_FALSE(helps->ChangeQuestion->canUse);
        quiz->EndGame();
    }
}

}  // namespace
