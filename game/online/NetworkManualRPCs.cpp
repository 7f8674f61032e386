/*
 * Turns the match's remote calls into messages and back. Senders pack their values into an
 * argument list for RPCHandler, and the handlers registered under the same names raise the
 * matching OnlineMatchCalls event. RegisterHandlers must have run before a call can be received.
 */
#include "game/online/NetworkManualRPCs.h"

#include <algorithm>
#include <functional>

#include "engine/RunServices.h"
#include "game/online/OnlineMatchCalls.h"
#include "network/RPCHandler.h"

using NetworkHandler::RPCArgument;
using NetworkHandler::RPCHandler;

namespace {

// "All" includes the sending phone, which the start needs; the other calls use "Others", as the
// sender already has its own values.
void Send(std::string_view method, const char* receivers, std::vector<RPCArgument> arguments = {}) {
    RPCHandler::ManualRPC(std::string(method), receivers, std::move(arguments));
}

}  // namespace

// An intro 2 s ago gives 7 - 2 = 5 s; one 5 s ago would leave 2 s and is raised to 3.5 s. A
// negative time counts as 0 and gives the full 7 s.
float NetworkManualRPCs::StartDelay(double sinceIntro) {
    const double e = std::clamp(sinceIntro, 0.0, static_cast<double>(IntroToQuizSeconds));
    return std::max(MinimumStartDelay, static_cast<float>(IntroToQuizSeconds - e));
}

// The types listed for each name must match, in number and order, the arguments its sender passes.
void NetworkManualRPCs::RegisterHandlers() {
    RPCHandler::Register<>(std::string(StartRaceName), std::function<void()>(&start_race));
    RPCHandler::Register<std::string>(std::string(QuestionsIdsName), std::function<void(std::string)>(
                                                                        [](const std::string& ids) { q_ids(ids); }));
    RPCHandler::Register<std::string>(std::string(EmojiIconName), std::function<void(std::string)>(
                                                                     [](const std::string& icon) { emo_icon(icon); }));
    RPCHandler::Register<std::string>(std::string(EmojiMessageName),
                                      std::function<void(std::string)>(
                                          [](const std::string& message) { emo_message(message); }));
    RPCHandler::Register<int32_t, int32_t, int32_t>(std::string(StatusName),
                                                    std::function<void(int32_t, int32_t, int32_t)>(&p_status));
}

void NetworkManualRPCs::startRace() { Send(StartRaceName, "All"); }

// Joins the ids in their given order: 12, 7, 30 become "12,7,30". An empty list is still sent, as
// an empty string.
void NetworkManualRPCs::SendQuestionsIds(std::span<const int32_t> ids) {
    std::string joined;
    for (int32_t id : ids) {
        if (!joined.empty()) joined += ',';
        joined += std::to_string(id);
    }
    Send(QuestionsIdsName, "Others", {std::move(joined)});
}

void NetworkManualRPCs::SendEmojiIcon(std::string_view icon) { Send(EmojiIconName, "Others", {std::string(icon)}); }

void NetworkManualRPCs::SendEmojiMessage(std::string_view message) {
    Send(EmojiMessageName, "Others", {std::string(message)});
}

void NetworkManualRPCs::SyncMyAnswersStatus(int32_t QuestionOrder, int32_t correctAnswers, int32_t wrongAnswers) {
    // The three numbers travel without names, so this order must stay that of p_status.
    Send(StatusName, "Others", {QuestionOrder, correctAnswers, wrongAnswers});
}

void NetworkManualRPCs::start_race() { engine::RunService<OnlineMatchCalls>().StartRaceArrived(); }

void NetworkManualRPCs::q_ids(const std::string& idsString) {
    engine::RunService<OnlineMatchCalls>().QuestionsIdsArrived(idsString);
}

void NetworkManualRPCs::emo_icon(const std::string& icon) { engine::RunService<OnlineMatchCalls>().EmojiIconArrived(icon); }

void NetworkManualRPCs::emo_message(const std::string& message) {
    engine::RunService<OnlineMatchCalls>().EmojiMessageArrived(message);
}

void NetworkManualRPCs::p_status(int32_t QuestionOrder, int32_t correctAnswers, int32_t wrongAsnwers) {
    engine::RunService<OnlineMatchCalls>().StatusArrived(QuestionOrder, correctAnswers, wrongAsnwers);
}
