/*
 * Plays the opponent's side of a match locally. Enable resets the score, works out Strength,
 * announces the race and then listens to the quiz. A newly shown question starts a delayed task,
 * which draws right or wrong against ChanceFor and passes the running totals to p_status. Disable
 * stops the waiting answer and both quiz connections.
 */
#include "game/online/AIPlayer.h"

#include <algorithm>

#include "engine/Engine.h"
#include "game/online/NetworkManualRPCs.h"
#include "game/online/AIPlayersManager.h"
#include "game/quiz/QuizManager.h"
#include "game/shell/GameManagerScript.h"
#include "game/shell/GameSettings.h"
#include "modules/store/UpgradeVG.h"
#include "platform/Log.h"

// With a minimum of 20, node 10 and 5 wins this gives 7 + 20 + 5 = 32.
float AIPlayer::StrengthFor(int nodeOrder, int cumulativeWins) {
    const float s = static_cast<float>(nodeOrder) * StrengthPerNode + GameSettings::Get().MinimumAIStrength +
                    static_cast<float>(cumulativeWins);
    // std::clamp needs a lower bound that is not above the upper one, so a minimum over 100 raises
    // the upper bound too: a minimum of 120 always yields 120.
    return std::clamp(s, GameSettings::Get().MinimumAIStrength, std::max(GameSettings::Get().MinimumAIStrength, 100.0f));
}

// A factor of zero or less leaves the strength unscaled, and a level other than "H" or "M" counts
// as easy. The result is not capped: strength 80 with a factor of 1.5 gives 120, which every draw
// up to 100 meets.
float AIPlayer::ChanceFor(float strength, const std::string& level) {
    if (level == "H") return GameSettings::Get().AIStrengthEffectByHardQuestions > 0
                                 ? strength * GameSettings::Get().AIStrengthEffectByHardQuestions
                                 : strength;
    if (level == "M") return strength;
    return GameSettings::Get().AIStrengthEffectByEasyQuestions > 0 ? strength * GameSettings::Get().AIStrengthEffectByEasyQuestions
                                                             : strength;
}

void AIPlayer::Enable() {
    on_ = true;
    SetEnabled(true);
    Correct = 0;
    Wrong = 0;
    // Orders left from an earlier match would make OnNewQuestionShow pass over the same orders in
    // this one.
    AnsweredQuestionsOrders.clear();
    const auto* node = GameManagerScript::CurrentCastleNode();
    const int n = GameManagerScript::ConvertCastlenNameToOrder(node ? std::string_view(node->Name) : std::string_view());
    auto* game = GameManagerScript::Instance.Get();
    Strength = StrengthFor(n, game ? game->CumulativeOnlineWins() : 0);
    platform::Log::Info("AIPlayer.Enable strength {}", Strength);
    OnPlayingChanged(true);
    StartRace();
    if (QuizManager* quiz = QuizManager::Instance.Get()) {
        timeUp_ = quiz->OnTimeIsUp.Add([this] { OnTimeIsUp(); }, *this);
        newQuestion_ = quiz->OnNewQuestionShow.Add([this](int order) { OnNewQuestionShow(order); }, *this);
    }
}

void AIPlayer::Disable() {
    OnPlayingChanged(false);
    on_ = false;
    SetEnabled(false);
    pending_.Stop();
    newQuestion_.Disconnect();
    timeUp_.Disconnect();
}

void AIPlayer::OnDestroy() { Disable(); }

std::string AIPlayer::GetRandomAIName() { return AIPlayersManager::GetRandomName(GetEngine().Rng()); }

void AIPlayer::StartRace() {
    Player = NetworkHandler::Player{-1, -1, GetRandomAIName(), {}, 0, false};
    Tovaro::BaaS::player record;
    record.Id = "-1";
    record.BaseId = "-1";
    record.DisplayName = Player.DisplayName;
    // Stored before OnRaceStarting is raised, so its listeners and start_race can already read the
    // opponent, under the same drawn name as Player.
    GameManagerScript::Session().OpponentFriend = record;
    OnRaceStarting(Player);
    NetworkManualRPCs::start_race();
    OnRaceStarted();
}

void AIPlayer::OnNewQuestionShow(int order) {
    // Set before the repeat check, because OnTimeIsUp judges the question shown last, whether or
    // not it was a repeat.
    LastQuestionOrder = order;
    // A question is taken up once, also when the change-question help replaces it.
    if (std::find(AnsweredQuestionsOrders.begin(), AnsweredQuestionsOrders.end(), order) !=
        AnsweredQuestionsOrders.end())
        return;
    AnsweredQuestionsOrders.push_back(order);
    // An answer still waiting for the previous question is dropped, so it cannot report after the
    // new one has begun.
    pending_.Stop();
    pending_ = StartTask(AnswerQuestionAfterWhile(order, QuizManager::CurrentQuestion()));
}

// The question is taken by value, so the coroutine keeps its own copy across the wait.
engine::Task<> AIPlayer::AnswerQuestionAfterWhile(int order, Tovaro::BaaS::QuestionResult question) {
    int limit = GameSettings::Get().EasyQuestionTiming;
    if (question.Level == "H") limit = GameSettings::Get().HardQuestionTiming;
    else if (question.Level == "M") limit = GameSettings::Get().MediumQuestionTiming;
    // A limit of 15 gives 11, so the delay is drawn from 2 to 11 seconds, Range leaving out its
    // upper bound. A limit of 5 would give 1, which is raised to 2 so that the range is never
    // empty.
    const int last = std::max(FirstAnswerSecond, limit - AnswerMarginSeconds);
    co_await engine::Wait(static_cast<float>(GetEngine().Rng().Range(FirstAnswerSecond, last + 1)));
    AnswerQuestion(order, question);
}

void AIPlayer::AnswerQuestion(int order, const Tovaro::BaaS::QuestionResult& question) {
    const float chance = ChanceFor(Strength, question.Level);
    const float r = GetEngine().Rng().Range(0.0f, 100.0f);
    if (r <= chance) ++Correct;
    else ++Wrong;
    NetworkManualRPCs::p_status(order, Correct, Wrong);
}

void AIPlayer::OnTimeIsUp() {
    pending_.Stop();
    // An order that was taken up returns here without a report; one that was not counts as a wrong
    // answer.
    if (std::find(AnsweredQuestionsOrders.begin(), AnsweredQuestionsOrders.end(), LastQuestionOrder) !=
        AnsweredQuestionsOrders.end())
        return;
    ++Wrong;
    NetworkManualRPCs::p_status(LastQuestionOrder, Correct, Wrong);
}

std::optional<platform::Json> AIPlayer::Field(std::string_view name) const {
    if (name == "on") return platform::Json(on_);
    if (name == "Correct") return platform::Json(Correct);
    if (name == "Wrong") return platform::Json(Wrong);
    if (name == "Strength") return platform::Json(Strength);
    if (name == "Name") return platform::Json(Player.DisplayName);
    return std::nullopt;
}
