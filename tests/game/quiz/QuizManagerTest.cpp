// The quiz match on the manual clock with questions from the reference backend: time
// limits, the remaining seconds, the ticking, one-time mode, fetch failures, the wait
// for questions, the order of events and the answer colours.
#include <algorithm>
#include <cmath>

#include "QuizFixture.h"
#include "game/ui/DisplayText.h"

namespace {

namespace style = engine::ui::style;

using QuizMatch = QuizFixture;

// The cases open one question at a chosen number and level, then follow its countdown from the
// full limit to the time-out. The queue is refilled for each of them, so no case runs on questions
// left by the one before.
TEST_F(QuizMatch, LimitsByLevelAndThreeSecondsMoreFromQuestionEight) {
    struct Case {
        const char* level;
        int order;  // the question's number in the match
        int limit;
    };
    // Base limits are 21 for "H", 16 for "M" and 12 for "E"; an empty level and a lower-case "h"
    // fall back to 12, so the match is case-sensitive. From question 8 three seconds are added:
    // "E" goes from 12 to 15, "M" from 16 to 19, "H" from 21 to 24.
    const Case cases[] = {{"H", 1, 21}, {"M", 1, 16}, {"E", 1, 12}, {"", 1, 12},  {"h", 1, 12},
                          {"E", 7, 12}, {"E", 8, 15}, {"M", 9, 19}, {"H", 12, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("level '") + c.level + "' question " + std::to_string(c.order));
        // The queue is reached through the class and not through the match, so it keeps its
        // content between passes of the loop until it is cleared.
        QuizManager::QuestionsQueue().clear();
        ASSERT_TRUE(Fetch());
        SetLevels(c.level);
        StartMatch();
        // ShowQuestion raises the number by one, so it is set one lower first: for question 12 it
        // is set to 11. StartMatch has already opened a question, which this overrides.
        quiz->QuestionOrder = c.order - 1;
        quiz->ShowQuestion();  // the question under test
        ASSERT_EQ(quiz->QuestionOrder, c.order);
        EXPECT_EQ(Remaining(), std::to_string(c.limit)) << "written with the question, before a countdown frame";
        // Drops the events of opening the question, so that the checks below see only what the
        // countdown raises.
        events.clear();

        engine.Step(1.0 / 60);
        EXPECT_EQ(Remaining(), std::to_string(c.limit)) << "the first frame shows the whole limit";
        // About a tenth of a second is left after this. The display rounds up, so it still reads
        // 1, and for a limit of 12 the slider stands at about 99.3.
        engine.RunFor(c.limit - 0.1, 0.05);
        EXPECT_TRUE(quiz->canChooseOption);
        EXPECT_EQ(Remaining(), "1");
        EXPECT_GT(screen->Slider->Value(), 99);
        EXPECT_TRUE(events.empty());
        // Together with the 1/60 frame above, this carries the clock just past the limit, and the
        // time-out must come exactly once.
        engine.RunFor(0.1, 0.05);
        EXPECT_EQ(Remaining(), "0");
        EXPECT_EQ(events, std::vector<std::string>{"TimeIsUp"});
        EXPECT_FALSE(quiz->canChooseOption);
        EXPECT_FALSE(quiz->timeInProgress);
    }
}

TEST_F(QuizMatch, SettingsFromTheBackendChangeTheLimits) {
    // Set before the question opens, since the limit is written together with the question. The
    // empty level uses the easy timing, so 5 replaces the usual 12.
    GameSettings::Get().EasyQuestionTiming = 5;
    ASSERT_TRUE(Fetch());
    SetLevels("");
    StartMatch();
    // A frame of zero length updates the screen without using any of the five seconds.
    engine.Step(0);
    EXPECT_EQ(Remaining(), "5");
    engine.RunFor(5.05, 0.05);
    EXPECT_EQ(Remaining(), "0");
    EXPECT_FALSE(quiz->canChooseOption);
}

TEST_F(QuizMatch, TicksThroughTheLastFortyPercentAndStopsOnAnAnswer) {
    ASSERT_TRUE(Fetch());
    SetLevels("");  // 12 seconds: the ticking starts after 7.2
    StartMatch();
    // The last 40 percent of 12 seconds is 4.8, so 7.1 lies just before the start of the ticking
    // and the 7.3 reached by the next run just after it.
    engine.RunFor(7.1, 0.05);
    EXPECT_FALSE(Ticking());
    engine.RunFor(0.2, 0.05);
    ASSERT_TRUE(Ticking());
    // Kept so that the sound's own source can still be asked after the answer, whatever the quiz
    // then does with its field.
    const auto ticking = quiz->TimeSoundAudioSourceItem;
    engine.RunFor(1.5, 0.05);
    EXPECT_TRUE(Ticking());
    EXPECT_EQ(quiz->TimeSoundAudioSourceItem, ticking) << "a playing tick is not started again";
    Press(RightIndex());
    EXPECT_FALSE(Ticking());
    EXPECT_FALSE(ticking->Source->IsPlaying()) << "the channel is stopped, not just forgotten";

    // A time-out stops it too; sound mute keeps it silent throughout.
    quiz->ShowQuestion();
    // Eight seconds is past the 7.2 mark; the 4.1 that follow make 12.1 and cross the limit.
    engine.RunFor(8, 0.05);
    EXPECT_TRUE(Ticking());
    engine.RunFor(4.1, 0.05);
    EXPECT_FALSE(Ticking());
    audio->SetSoundMute(true);
    quiz->ShowQuestion();
    // Ten seconds lies between 7.2 and 12, where the ticking would be heard if the sound were not
    // muted.
    engine.RunFor(10, 0.05);
    EXPECT_FALSE(Ticking());
}

TEST_F(QuizMatch, OneTimeModeCountsAcrossQuestionsAndPauses) {
    ASSERT_TRUE(Fetch());
    // Both fields are set before the match starts, so the first question already shows 60 and not
    // a limit taken from its level.
    quiz->oneTimeForAllQuestions = true;
    quiz->allQuestionsTime = 60;
    StartMatch();
    engine.Step(0);
    EXPECT_EQ(Remaining(), "60");
    engine.RunFor(20, 0.05);
    Settle();
    Press(RightIndex());
    EXPECT_TRUE(quiz->timeInProgress) << "an answer does not stop the match's clock";
    engine.RunFor(5, 0.05);  // the pause before the next question costs time too
    // In this mode a new question does not set the clock back; it carries on from the time already
    // used.
    quiz->ShowQuestion();
    engine.Step(0);
    // The sum is 20 seconds, the 5 of the pause and about 0.7 used by Settle and Press. That
    // leaves 34.3, which is rounded up to 35.
    EXPECT_NEAR(quiz->timer, 25.7, 0.01);
    EXPECT_EQ(Remaining(), "35");
    // 25.7 and 35 make 60.7, just past the 60 allowed for the match.
    engine.RunFor(35, 0.05);
    EXPECT_EQ(events.back(), "TimeIsUp");
    EXPECT_EQ(Remaining(), "0");

    // Once past the limit, any further question times out on its first frame.
    events.clear();
    // Opening the question writes 0 at once, but the time-out itself waits for the next frame.
    quiz->ShowQuestion();
    EXPECT_EQ(Remaining(), "0");
    engine.Step(1.0 / 60);
    EXPECT_EQ(events, (std::vector<std::string>{"Loaded", "NewQuestion 3", "TimeIsUp"}));
    EXPECT_GE(quiz->totalTimer, 60);
}

TEST_F(QuizMatch, AFailedFetchHoldsTheCountdownUntilOneSucceeds) {
    ASSERT_TRUE(Fetch());
    // Counted before StartMatch, which takes one question off the queue to show it; hence the
    // "queued - 1" below.
    const auto queued = QuizManager::QuestionsQueue().size();
    StartMatch();
    engine.RunFor(2, 0.05);

    EXPECT_FALSE(FailingFetch());
    EXPECT_EQ(lastFetchError, "MissingData");
    EXPECT_TRUE(quiz->isPaused);
    EXPECT_FALSE(quiz->loadingNewQuestions);
    EXPECT_EQ(QuizManager::QuestionsQueue().size(), queued - 1) << "questions already queued stay";
    // The value at which the clock was stopped. Five seconds of frames must not move it, while
    // answering stays possible: the pause holds the countdown and not the options.
    const float held = quiz->timer;
    engine.RunFor(5, 0.05);
    EXPECT_FLOAT_EQ(quiz->timer, held);
    EXPECT_TRUE(quiz->canChooseOption);

    EXPECT_TRUE(Fetch());
    EXPECT_FALSE(quiz->isPaused);
    EXPECT_GT(QuizManager::QuestionsQueue().size(), queued - 1);
    // The clock goes on from the held value and does not start over, so one second of frames gives
    // held + 1.
    engine.RunFor(1, 0.05);
    EXPECT_NEAR(quiz->timer, held + 1, 0.01);
}

TEST_F(QuizMatch, AnEmptyQueueWaitsWithTheIndicatorAndShowsTheFirstFetchedQuestionByItself) {
    // No fetch came before this, so there is nothing to show. The number stays 0 because it goes
    // up only when a question really opens.
    StartMatch();
    EXPECT_TRUE(quiz->IsWaitingForQuestions());
    EXPECT_EQ(quiz->QuestionOrder, 0);
    quiz->ShowQuestion();  // a second call while waiting must not draw a second question later
    // Thirty seconds is longer than the largest limit tested above, 24, so a countdown running
    // unseen would have ended by now.
    engine.RunFor(30, 0.05);
    EXPECT_FALSE(quiz->timeInProgress) << "no countdown and no time-out of its own";

    // A failed fetch leaves it waiting; the next good one opens the first of its questions.
    EXPECT_FALSE(FailingFetch());
    EXPECT_TRUE(quiz->IsWaitingForQuestions());
    EXPECT_EQ(quiz->QuestionOrder, 0);
    std::optional<Tovaro::BaaS::QuestionResult> first;
    bool done = false;
    // Remembers the first question of the reply, to prove below that it is this one, and not a
    // later one, that opens.
    quiz->loadNewQuestions([&](const Tovaro::BaaS::GetQuestionsResult& result) {
        done = true;
        if (!result.Questions.empty()) first = result.Questions.front();
        EXPECT_EQ(quiz->QuestionOrder, 0) << "the caller's callback runs before the question opens";
    });
    ASSERT_TRUE(Pump([&] { return done; }));
    ASSERT_TRUE(first);
    // The number is 1 although ShowQuestion was called twice while waiting: the calls add up to
    // one wait and not to two questions.
    EXPECT_EQ(quiz->QuestionOrder, 1);
    EXPECT_EQ(QuizManager::CurrentQuestion().Id, first->Id);
    EXPECT_FALSE(quiz->IsWaitingForQuestions());
    EXPECT_TRUE(quiz->canChooseOption);
    Settle();
    EXPECT_EQ(screen->questionBody->Text->Logical(), DisplayText::SplitIntoLines(first->Question, 25));
    // The options keep the order of the reply: option i of the question stands on button i.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Option(i).Text->Logical(), first->Options[static_cast<std::size_t>(i)]);

    // The second "Loading" comes from the repeated ShowQuestion. "QuestionsFromServer" is raised
    // for the failed fetch as well; what follows tells them apart, "Loading" after the failure and
    // "Loaded" after the success.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "Confirm هل أنت متأكد؟ سيتم إنهاء السباق", "MatchInitialize", "Loading",
                          "PauseBackground", "Loading",
                          "FetchStarted", "QuestionsFromServer", "Loading",  // failed: waits again
                          "FetchStarted", "QuestionsFromServer", "Loaded", "NewQuestion 1"}));
}

TEST_F(QuizMatch, AQuestionShownFromTheFetchCallbackEndsTheWait) {
    StartMatch();
    ASSERT_TRUE(quiz->IsWaitingForQuestions());
    bool done = false;
    quiz->loadNewQuestions([&](const Tovaro::BaaS::GetQuestionsResult&) {
        done = true;
        // The fetched questions are already queued when the callback runs, so this call can open
        // one. It also ends the wait, and the manager must then not open another after the
        // callback returns.
        quiz->ShowQuestion();
    });
    ASSERT_TRUE(Pump([&] { return done; }));
    EXPECT_EQ(quiz->QuestionOrder, 1) << "one question, not a second one from the wait";
    EXPECT_FALSE(quiz->IsWaitingForQuestions());
}

TEST_F(QuizMatch, EventsOfAMatchInOrder) {
    ASSERT_TRUE(Fetch());
    SetLevels("");
    // Removes what the fetch raised, so the list below starts with the match itself.
    events.clear();
    StartMatch();
    Settle();
    Press(RightIndex());
    quiz->ShowQuestion();
    engine.RunFor(13, 0.05);  // question 2 times out
    quiz->EndGame();
    // Longer than a whole limit: a clock still running after EndGame would add another "TimeIsUp"
    // to the list.
    engine.RunFor(30, 0.05);  // ended: no countdown any more
    EXPECT_TRUE(quiz->isEnded);
    // Leaving the scene takes the manager with it, and Instance must be empty afterwards.
    engine.Scenes().LoadScene("elsewhere");
    engine.Step(0);

    EXPECT_EQ(events, (std::vector<std::string>{"Confirm هل أنت متأكد؟ سيتم إنهاء السباق", "MatchInitialize",
                                                "Loaded", "NewQuestion 1", "PauseBackground", "Answer right",
                                                "Loaded", "NewQuestion 2", "TimeIsUp", "NoConfirm", "GameEnd 2",
                                                "NoConfirm", "RestartBackground"}));
    EXPECT_FALSE(QuizManager::Instance);
}

TEST_F(QuizMatch, TheFetchCarriesTheMatchState) {
    QuizManager::Mode() = QuizMode::OnlineChallange;
    QuizManager::CastleChallengeType() = CastleChallengeType::AllCorrect;
    ASSERT_TRUE(Fetch());
    ASSERT_GE(QuizManager::QuestionsQueue().size(), 2u);
    const auto a = QuizManager::QuestionsQueue()[0].Id;
    const auto b = QuizManager::QuestionsQueue()[1].Id;
    // Both phones of an online match ask for the host's questions by id, in its order.
    QuizManager::QuestionsQueue().clear();
    bool done = false;
    // The ids are asked for in the reverse of the order they were queued in, so a reply in the old
    // order would fail the checks. An error reply leaves done false and fails the Pump below.
    quiz->loadNewQuestions([&](const Tovaro::BaaS::GetQuestionsResult& r) { done = !r.isError; },
                           std::to_string(b) + "," + std::to_string(a));
    // The call returns before the reply is there; the flag covers the time in between.
    EXPECT_TRUE(quiz->loadingNewQuestions);
    ASSERT_TRUE(Pump([&] { return done; }));
    ASSERT_EQ(QuizManager::QuestionsQueue().size(), 2u);
    EXPECT_EQ(QuizManager::QuestionsQueue()[0].Id, b);
    EXPECT_EQ(QuizManager::QuestionsQueue()[1].Id, a);
}

TEST_F(QuizMatch, OptionsComeInOneAfterAnotherAndShowTheAnswer) {
    ASSERT_TRUE(Fetch());
    SetLevels("");
    StartMatch();
    engine.Step(0);
    EXPECT_TRUE(Option(0).IsShown());
    for (int i = 1; i < 4; ++i) EXPECT_FALSE(Option(i).IsShown()) << i;
    // The options are staggered: the first is there at 0, the second by 0.15 seconds, and the
    // third must still be hidden then.
    engine.Step(0.15);
    EXPECT_TRUE(Option(1).IsShown());
    EXPECT_FALSE(Option(2).IsShown());
    Press(3);  // not there yet
    EXPECT_TRUE(quiz->canChooseOption);
    Settle();

    // Reads the four button colours afresh at each call, so states before and after a press can be
    // compared.
    auto colours = [&] {
        std::vector<engine::ui::Color> c;
        for (int i = 0; i < 4; ++i) c.push_back(Option(i).Image->GetColor());
        return c;
    };
    // A wrong pick: the pick in the wrong colour with a white caption, the right one in green.
    const int right = RightIndex();
    const int wrong = WrongIndex();
    Press(wrong);
    Press(right);  // a second press does nothing
    auto after = colours();
    for (int i = 0; i < 4; ++i) {
        const auto expected = i == right ? style::kSuccess : i == wrong ? style::kDanger : style::kOption;
        EXPECT_EQ(after[static_cast<std::size_t>(i)], expected) << i;
    }
    EXPECT_EQ(Option(wrong).Text->GetColor(), style::kText);
    EXPECT_EQ(Option(right).Text->GetColor(), style::kOptionText);
    EXPECT_EQ(events.back(), "Answer wrong");
    // Both outcomes are counted together: the wrong pick gives 1, and the ignored press on the
    // right option must not make it 2.
    EXPECT_EQ(std::count(events.begin(), events.end(), "Answer wrong") + std::count(events.begin(), events.end(), "Answer right"), 1);

    // The next question starts all default; a right pick colours only itself.
    quiz->ShowQuestion();
    Settle();
    EXPECT_EQ(colours(), std::vector<engine::ui::Color>(4, style::kOption));
    EXPECT_EQ(Option(wrong).Text->GetColor(), style::kOptionText);
    Press(RightIndex());
    int coloured = 0;
    // Adds one for each button that is not in the default colour, so a total of 1 means the other
    // three were left alone.
    for (auto c : colours()) coloured += c != style::kOption;
    EXPECT_EQ(coloured, 1);
    EXPECT_EQ(Option(RightIndex()).Image->GetColor(), style::kSuccess);

    // A time-out colours nothing, and presses after it do nothing.
    quiz->ShowQuestion();
    // Thirteen seconds passes the limit of 12, so the press below comes too late.
    engine.RunFor(13, 0.05);
    Press(RightIndex());
    EXPECT_EQ(colours(), std::vector<engine::ui::Color>(4, style::kOption));
    EXPECT_EQ(events.back(), "TimeIsUp");

    // Initialising a match empties the screen.
    quiz->Initialize();
    EXPECT_EQ(screen->questionBody->Text->Logical(), "");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Option(i).Text->Logical(), "");
}

}  // namespace
