// The quiz screen drawn offscreen at phone size, with a long question and long answers:
// in the whole screen and between the frame's header and footer (where the game's
// modes put it), every block stays inside its area without overlapping another, and
// every text fits its rectangle. The pictures are left in the temp folder to look at.
// Also the counters, which follow the personal challenge's score only in that mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/ManualEngine.h"
#include "engine/sdl/FrontEnd.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/quiz/QuestionHelpScript.h"
#include "game/quiz/QuizManager.h"
#include "game/scenes/QuizScreen.h"
#include "game/ui/GameSounds.h"
#include "game/ui/Widgets.h"
#include "modules/TempProfile.h"
#include "modules/levelup/Score.h"
#include "modules/levelup/ScoreTemplate.h"
#include "support/Headless.h"

namespace {

namespace ui = engine::ui;

// Runs the quiz on a front end that really measures and draws text. Open builds the screen and
// brings it to a steady state; the helpers then compare rectangles and text sizes on it.
class QuizScreenLayout : public TempProfile {
protected:
    // Owns the engine and with it the scene; area and parts refer into that scene, so they are
    // good only until fe is reset, and Open fills them again.
    std::unique_ptr<engine::sdl::FrontEnd> fe;
    QuizScreenParts parts;
    engine::GameObject* area = nullptr;

    void SetUp() override {
        TempProfile::SetUp();
        // The folder is a global setting. It points into the test's own profile here and is put
        // back in TearDown.
        GameSounds::SetFolder(Dir() / "sounds");
        QuizManager::Mode() = QuizMode::PersonalChallange;
    }
    void TearDown() override {
        // The front end goes first, while the queue, the sound folder and the profile its scene
        // may use are still in place.
        fe.reset();
        QuizManager::QuestionsQueue().clear();
        GameSounds::SetFolder({});
        TempProfile::TearDown();
    }

    // A fresh front end showing one open question on the screen.
    void Open(bool betweenHeaderAndFooter) {
        fe.reset();
        // The queue and the current question are not part of the front end and outlive it, so what
        // the previous layout left is removed by hand.
        QuizManager::QuestionsQueue().clear();
        QuizManager::CurrentQuestion() = {};
        ASSERT_TRUE(testsupport::OpenHeadless(fe, 3));
        auto& scenes = fe->GetEngine().Scenes();
        // The builder runs when the scene is loaded and not here, so area and parts are set only
        // after LoadScene and the frame that follows it. The flag is captured by value for that
        // reason.
        scenes.RegisterScene("quiz", [this, betweenHeaderAndFooter](engine::Scene& scene) {
            auto& canvas = scene.CreateObject("Canvas");
            canvas.AddComponent<ui::RectTransform>().Stretch();
            canvas.AddComponent<ui::Canvas>();
            area = betweenHeaderAndFooter ? &Widgets::ContentArea(canvas) : &canvas;
            parts = QuizScreen::Build(*area);
        });
        scenes.LoadScene("quiz");
        fe->Step(1.0 / 60);
        ASSERT_TRUE(parts.quiz);

        Tovaro::BaaS::QuestionResult q;
        q.Id = 1;
        q.Question = "ما اسم المدينة التي بُنيت فيها أول جامعة في التاريخ، والتي ما زالت تستقبل طلابها "
                     "حتى اليوم منذ أكثر من 1150 عاماً؟";
        // Short answers beside a very long one, so that the layout is tried with both.
        q.Options = {"فاس", "القيروان والمهدية معاً في العهد الأغلبي", "بغداد", "القاهرة"};
        q.Correct = 0;
        // Level "H" gives the first question 21 seconds, which the remaining time checked in the
        // test depends on.
        q.Level = "H";
        // Queued by hand in place of a fetch. It has to happen before ShowQuestion, which would
        // otherwise wait for questions; isPaused is lowered so that the frames below use up time.
        QuizManager::QuestionsQueue().push_back(q);
        parts.quiz->Initialize();
        parts.quiz->isPaused = false;
        parts.quiz->ShowQuestion();
        for (int i = 0; i < 90; ++i) fe->Step(1.0 / 60);  // the options have come in, 1.5 s used
    }

    ui::RectF RectOf(const engine::GameObject& o) const { return o.GetComponent<ui::RectTransform>()->ScreenRect(); }
    // Paths are relative to the root of the quiz screen. An unknown path fails the test but gives
    // back an empty rectangle, so the remaining checks still run.
    ui::RectF RectOf(const std::string& path) const {
        const engine::GameObject* o = parts.root->Find(path);
        EXPECT_TRUE(o) << path;
        return o ? RectOf(*o) : ui::RectF{};
    }

    // Walks the tree downwards from o. An inactive object ends its branch; an object without text
    // is passed over, but its children are still visited.
    void ExpectTextsFit(const engine::GameObject& o) {
        if (!o.ActiveInHierarchy()) return;
        if (auto* text = o.GetComponent<ui::Text>(); text && !text->Logical().empty()) {
            const auto& look = text->Look();
            // Measures the lines as they are displayed, with the text's own size, weight and line
            // spacing, and not the logical string, whose line breaks may differ.
            const auto size = fe->GetRenderer().GetSurface().MeasureText(
                {look.size, {}, look.bold, look.lineSpacing}, text->DisplayLines());
            const auto r = RectOf(o);
            EXPECT_LE(size.w, r.w + 0.5f) << o.Path() << " is too wide";
            EXPECT_LE(size.h, r.h + 0.5f) << o.Path() << " is too tall";
        }
        for (std::size_t i = 0; i < o.ChildCount(); ++i) ExpectTextsFit(*o.Child(i));
    }
};

bool Inside(const ui::RectF& inner, const ui::RectF& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.x + inner.w <= outer.x + outer.w + 0.5f &&
           inner.y + inner.h <= outer.y + outer.h + 0.5f;
}
bool Overlap(const ui::RectF& a, const ui::RectF& b) {
    return a.x < b.x + b.w - 0.5f && b.x < a.x + a.w - 0.5f && a.y < b.y + b.h - 0.5f && b.y < a.y + a.h - 0.5f;
}

TEST_F(QuizScreenLayout, EveryBlockAndTextFitsInTheWholeScreenAndBetweenHeaderAndFooter) {
    for (const bool framed : {false, true}) {
        SCOPED_TRACE(framed ? "between header and footer" : "whole screen");
        Open(framed);
        // An ASSERT inside Open leaves only Open itself, so the test has to stop here before it
        // uses an area that may not be set.
        if (HasFatalFailure()) return;
        const ui::RectF space = RectOf(*area);
        // The canvas is 960 high; framed, the header and the footer are taken off.
        EXPECT_FLOAT_EQ(space.h, framed ? 960 - Widgets::HeaderHeight - Widgets::FooterHeight : 960);

        const std::vector<std::string> blocks = {"Header/BestRecordCard", "Header/CurrentScoreCard",
                                                 "Timer",                 "questionBody",
                                                 "options/Option0",       "options/Option1",
                                                 "options/Option2",       "options/Option3",
                                                 "QuestionHelpScript/FiftyFifty", "QuestionHelpScript/ChangeQuestion"};
        std::vector<ui::RectF> rects;
        for (const auto& b : blocks) {
            rects.push_back(RectOf(b));
            EXPECT_TRUE(Inside(rects.back(), space)) << b;
            // A block collapsed to almost nothing would pass the other two checks easily, so a
            // minimum height is asked for too.
            EXPECT_GT(rects.back().h, 30) << b;
        }
        // Starting j after i compares each pair once and no block with itself: 45 pairs for the
        // ten blocks.
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(Overlap(rects[i], rects[j])) << blocks[i] << " and " << blocks[j];
        // The time and the slider lie within the timer block and would count as overlapping it, so
        // they are left out of the list and checked here.
        EXPECT_TRUE(Inside(RectOf("Time"), RectOf("Timer")));
        EXPECT_TRUE(Inside(RectOf("Timer/Slider"), RectOf("Timer")));
        EXPECT_FALSE(Overlap(RectOf("Time"), RectOf("Timer/Slider")));

        ExpectTextsFit(*parts.root);
        // 21 seconds less the 1.5 used in Open leaves 19.5, which is shown rounded up as 20.
        EXPECT_EQ(parts.screen->RemainingTime->Logical(), "20");
        // The layout is part of the name, so the second picture does not replace the first.
        const auto shot = std::filesystem::temp_directory_path() /
                          (std::string("qilaa-quiz-screen-") + (framed ? "framed" : "whole") + ".png");
        EXPECT_TRUE(fe->SaveScreenshot(shot).ok()) << shot;
    }
}

class QuizCounters : public TempProfile {
protected:
    // The counters need no drawing, so a manually stepped engine without a front end is enough
    // here.
    engine::Engine engine{enginetest::ManualOptions()};
    QuizScreenParts parts;

    void TearDown() override {
        // The mode is global and the last case leaves it on the online one, so it is set back for
        // the tests that follow.
        QuizManager::Mode() = QuizMode::PersonalChallange;
        TempProfile::TearDown();
    }
    std::string Best() const { return parts.screen->BestRecord->Logical(); }
    std::string Current() const { return parts.screen->CurrentScore->Logical(); }
};

TEST_F(QuizCounters, OnlyThePersonalChallengeFollowsItsScore) {
    struct Case {
        const char* name;
        QuizMode mode;
        bool personalController;  // the castle challenge runs in the same mode without it
        bool follows;
    };
    // Two conditions must hold together. The castle case has the right mode but nobody calls
    // FollowScore; the online case calls it in another mode. Neither may touch the counters.
    const Case cases[] = {{"personal", QuizMode::PersonalChallange, true, true},
                          {"castle", QuizMode::PersonalChallange, false, false},
                          {"online", QuizMode::OnlineChallange, true, false}};
    int scene = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tovaro::LevelUp::ScoreTemplate type(Tovaro::LevelUp::ScoreType::HigherIsBetter, 0);
        Tovaro::LevelUp::Score score(type, "personal_challenge");
        // Stores a record of 7 before the screen exists, so the best value must come from storage
        // while the running score starts at 0.
        score.StorageItem.Set(7);
        QuizManager::Mode() = c.mode;
        // The number keeps the scene names apart, since the scenes are registered on one engine:
        // "quiz0" and "empty1" in the first pass, "quiz1" and "empty2" in the second.
        const std::string name = "quiz" + std::to_string(scene++);
        engine.Scenes().RegisterScene(name, [this](engine::Scene& s) {
            auto& canvas = s.CreateObject("Canvas");
            canvas.AddComponent<ui::RectTransform>().Stretch();
            canvas.AddComponent<ui::Canvas>();
            parts = QuizScreen::Build(canvas);
        });
        engine.Scenes().LoadScene(name);
        engine.Step(0);
        ASSERT_EQ(QuizScriptUI::Instance.Get(), parts.screen);
        // The personal challenge's controller asks the screen to follow its score.
        if (c.personalController) parts.screen->FollowScore(&score);
        if (c.follows) {
            EXPECT_EQ(Best(), "7");
            EXPECT_EQ(Current(), "0");
        }
        // The mode's own controller writes the counters when the screen does not follow the score.
        if (!c.follows) {
            // Texts the score could not produce, so any write by a screen that wrongly listens
            // would show below.
            parts.screen->BestRecord->SetText("3 / 10");
            parts.screen->CurrentScore->SetText("2");
        }

        score.Set(4);
        score.Set(9);
        // The last value set is 9, which beats the stored 7 where higher is better, so after the
        // save both counters read 9.
        score.Save();  // a new record
        if (c.follows) {
            EXPECT_EQ(Best(), "9");
            EXPECT_EQ(Current(), "9");
            // Switching the root off and on again resets the running score on the screen, though
            // the score object itself is left as it was.
            parts.root->SetActive(false);
            parts.root->SetActive(true);
            EXPECT_EQ(Current(), "0") << "enabled again, the running score starts from 0";
        } else {
            EXPECT_EQ(Best(), "3 / 10");
            EXPECT_EQ(Current(), "2");
        }
        // Gone with its scene, the screen no longer listens.
        engine.Scenes().RegisterScene("empty" + std::to_string(scene), [](engine::Scene&) {});
        engine.Scenes().LoadScene("empty" + std::to_string(scene));
        engine.Step(0);
        EXPECT_FALSE(QuizScriptUI::Instance);
        // The score outlives the screen here. Changing and saving it again would reach a listener
        // that had stayed behind, so these calls are a check without an expectation of their own.
        score.Set(1);
        score.Save();
    }
}

}  // namespace
