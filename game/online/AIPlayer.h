#pragma once
// The simulated opponent that plays when nobody joins: it presents itself like a found
// player, takes up each newly shown question once and answers it after a random delay,
// rightly with a chance that grows with the player's map progress and online record. It
// reports through the same status handler a real opponent's calls reach, and sends
// nothing over the network.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Inspectable.h"
#include "engine/Task.h"
#include "modules/baas/QuestionRecords.h"
#include "network/Player.h"

class AIPlayer : public engine::Component, public engine::Inspectable {
public:
    static constexpr float StrengthPerNode = 0.7f;
    static constexpr int FirstAnswerSecond = 2;
    // The answer always comes at least this long before the question's time runs out.
    static constexpr int AnswerMarginSeconds = 4;

    NetworkHandler::Player Player;
    int32_t Correct = 0;
    int32_t Wrong = 0;
    std::vector<int> AnsweredQuestionsOrders;
    int LastQuestionOrder = 0;
    float Strength = 0;

    void Enable();
    void Disable();
    void StartRace();
    void OnNewQuestionShow(int order);
    void OnTimeIsUp();
    void AnswerQuestion(int order, const Tovaro::BaaS::QuestionResult& question);
    engine::Task<> AnswerQuestionAfterWhile(int order, Tovaro::BaaS::QuestionResult question);
    std::string GetRandomAIName();

    bool IsOn() const { return on_; }

    // Signals to the match's controllers: the simulated opponent starts or stops playing;
    // it is the opponent now (before "start_race"); the race has started (after it).
    engine::Event<bool> OnPlayingChanged;
    engine::Event<const NetworkHandler::Player&> OnRaceStarting;
    engine::Event<> OnRaceStarted;
    // n × 0.7 + the minimum + w, kept between the minimum and 100.
    static float StrengthFor(int nodeOrder, int cumulativeWins);
    // The chance in percent of a right answer to a question of this level.
    static float ChanceFor(float strength, const std::string& level);

    std::optional<platform::Json> Field(std::string_view name) const override;

protected:
    void OnDestroy() override;

private:
    engine::TaskHandle pending_;
    engine::ScopedConnection newQuestion_, timeUp_;
    bool on_ = false;
};
