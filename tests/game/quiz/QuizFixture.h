#pragma once
// A quiz scene on the manual clock against the reference backend, started in this
// process on a loopback port: the shared quiz screen with its quiz manager, the audio
// service on SDL's dummy driver, a logged-in player, and a record of every event the
// quiz raises, in order.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/GameFixture.h"
#include "game/quiz/QuestionHelpScript.h"
#include "game/quiz/QuizManager.h"
#include "game/quiz/QuizShellLink.h"
#include "game/scenes/QuizScreen.h"
#include "game/shell/GameSettings.h"
#include "game/ui/AudioSourcesManager.h"
#include "game/ui/GameSounds.h"
#include "modules/TempProfile.h"
#include "modules/baas/API.h"
#include "modules/core/TovaroManager.h"

class QuizFixture : public GameFixture<TempProfile> {
public:
    engine::Engine engine{[] {
        engine::EngineOptions o;
        o.manualClock = true;
        o.seed = 7;
        return o;
    }()};
    QuizManager* quiz = nullptr;
    QuizScriptUI* screen = nullptr;
    QuestionHelpScript* helps = nullptr;
    AudioSourcesManager* audio = nullptr;
    std::vector<std::string> events;
    std::vector<engine::ScopedConnection> links;
    std::string lastFetchError;

    engine::Engine& GameEngine() override { return engine; }

    void SetUp() override {
        GameFixture::SetUp();
        if (HasFatalFailure()) return;
        Tovaro::TovaroManager::RegisterTemplate(engine.Scenes());
        ASSERT_TRUE(backend.PointClient());

        auto& host = engine.CreateObject("Audio");
        engine.DontDestroyOnLoad(host);
        // The dummy driver plays in real time while the manual clock runs far ahead, so
        // the options' short slide sounds are still "playing" many game seconds later:
        // a pool this deep keeps a channel free for the sound under test.
        AudioSourcesManager::Create(host, 2, 16);
        engine.Scenes().RegisterScene("quiz", [this](engine::Scene& scene) {
            auto& canvas = scene.CreateObject("Canvas");
            canvas.AddComponent<engine::ui::RectTransform>().Stretch();
            canvas.AddComponent<engine::ui::Canvas>();
            auto parts = QuizScreen::Build(canvas);
            quiz = parts.quiz;
            screen = parts.screen;
            helps = parts.helps;
        });
        engine.Scenes().RegisterScene("elsewhere", [](engine::Scene&) {});
        engine.Scenes().LoadScene("quiz");
        engine.Step(0);
        ASSERT_EQ(QuizManager::Instance.Get(), quiz);
        audio = AudioSourcesManager::Instance.Get();
        ASSERT_TRUE(audio);
        Record();
        Login();
    }

    void TearDown() override {
        links.clear();
        GameFixture::TearDown();
    }

    void Record() {
        auto note = [this](std::string e) { events.push_back(std::move(e)); };
        links.emplace_back(quiz->OnMatchInitialize.Add([note] { note("MatchInitialize"); }));
        links.emplace_back(quiz->OnGetQuestionFromServerStarted.Add([note] { note("FetchStarted"); }));
        links.emplace_back(quiz->OnGetQuestionsFromServer.Add([note] { note("QuestionsFromServer"); }));
        links.emplace_back(quiz->OnNewQuestionShow.Add([note](int o) { note("NewQuestion " + std::to_string(o)); }));
        links.emplace_back(quiz->OnAnswerChoose.Add([note](QuestionOptionScript& option) {
            note(std::string("Answer ") + (option.isCorrectAnswer ? "right" : "wrong"));
        }));
        links.emplace_back(quiz->OnTimeIsUp.Add([note] { note("TimeIsUp"); }));
        links.emplace_back(quiz->OnGameEnd.Add([note](int n) { note("GameEnd " + std::to_string(n)); }));
        links.emplace_back(QuizShellLink::OnConfirmOnButtonsClick.Add(
            [note](bool on, const std::string& message) { note(on ? "Confirm " + message : "NoConfirm"); }));
        links.emplace_back(
            QuizShellLink::OnLoadingIndicator.Add([note](bool on) { note(on ? "Loading" : "Loaded"); }));
        links.emplace_back(QuizShellLink::OnPauseBackgroundMusic.Add([note] { note("PauseBackground"); }));
        links.emplace_back(QuizShellLink::OnRestartBackgroundMusic.Add([note] { note("RestartBackground"); }));
    }

    void Login() {
        LoginAs("quiz-");
        if (HasFatalFailure()) return;
        token = Tovaro::BaaS::API::PlayerToken();
    }
    std::optional<std::string> token;

    // One fetch through the quiz, pumped to its end; true when it brought questions.
    bool Fetch() {
        bool done = false;
        bool ok = false;
        quiz->loadNewQuestions([&](const Tovaro::BaaS::GetQuestionsResult& result) {
            done = true;
            ok = !result.isError;
            lastFetchError = std::string(Tovaro::BaaS::ErrorName(result.Error));
        });
        EXPECT_TRUE(Pump([&] { return done; })) << "no reply arrived";
        return ok;
    }
    // A fetch the backend refuses: the player's token is dropped for it.
    bool FailingFetch() {
        Tovaro::BaaS::API::Session()->PlayerToken.reset();
        const bool ok = Fetch();
        Tovaro::BaaS::API::Session()->PlayerToken = token;
        return ok;
    }

    // A match as the mode controllers start one.
    void StartMatch() {
        quiz->Initialize();
        quiz->isPaused = false;
        quiz->ShowQuestion();
        quiz->StartQuizBackgroundMusic();
    }

    // Backend questions come in every level; a test that waits for a time-out fixes it.
    void SetLevels(const std::string& level) {
        for (auto& q : QuizManager::QuestionsQueue()) q.Level = level;
    }

    QuestionOptionScript& Option(int i) { return *screen->options[static_cast<std::size_t>(i)]; }
    int RightIndex() const { return quiz->correctAnswer; }
    int WrongIndex() const { return (quiz->correctAnswer + 1) % 4; }
    // A press as the player makes it: nothing happens on a hidden option.
    void Press(int i) { Option(i).GetComponent<engine::ui::Button>()->Click(); }
    void Press(QuestionHelpItem* help) { help->ItemButton->Click(); }
    // Lets the options' entrance finish.
    void Settle() { engine.RunFor(0.7, 0.05); }
    std::string Remaining() const { return screen->RemainingTime->Logical(); }
    bool Ticking() const {
        auto* t = quiz->TimeSoundAudioSourceItem.Get();
        return t && t->Source->IsPlaying();
    }
};
