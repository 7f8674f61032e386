#pragma once
// The game's remote calls: their five names, how each is sent to the other phone and
// what its handler does when it arrives. The handlers are plain functions that raise the
// run's OnlineMatchCalls events, which the open match's controllers listen to, so a call
// that comes after the scene has gone does nothing. The simulated opponent calls two of
// them directly.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class NetworkManualRPCs {
public:
    NetworkManualRPCs() = delete;

    static constexpr std::string_view StartRaceName = "start_race";
    static constexpr std::string_view QuestionsIdsName = "q_ids";
    static constexpr std::string_view EmojiIconName = "emo_icon";
    static constexpr std::string_view EmojiMessageName = "emo_message";
    static constexpr std::string_view StatusName = "p_status";

    // The emoji and message names the calls carry, in the order of their panels.
    static constexpr std::array<std::string_view, 9> EmojisEnum{"Wink",  "Angry", "Laugh", "BigSmile", "Exactly",
                                                                "Augh",  "Sleepy", "Kiss", "Cry"};
    static constexpr std::array<std::string_view, 5> MessagesEnum{"Excelent", "GoodGame", "Laughing", "Waiting",
                                                                  "ComeOn"};

    // The quiz starts this many seconds after "start_race" arrives, `sinceIntro` seconds
    // after the opponent's intro card was shown: 7 s after the intro, never under 3.5 s.
    static constexpr float MinimumStartDelay = 3.5f;
    static constexpr float IntroToQuizSeconds = 7;
    static float StartDelay(double sinceIntro);

    // Puts the five handlers into the multiplayer layer's registry (again is harmless).
    static void RegisterHandlers();

    // Senders.
    static void startRace();
    static void SendQuestionsIds(std::span<const int32_t> ids);
    static void SendEmojiIcon(std::string_view icon);
    static void SendEmojiMessage(std::string_view message);
    // The local player's status: the quiz's question order and the match's counts.
    static void SyncMyAnswersStatus(int32_t QuestionOrder, int32_t correctAnswers, int32_t wrongAnswers);

    // Handlers, as if the call had just arrived.
    static void start_race();
    static void q_ids(const std::string& idsString);
    static void emo_icon(const std::string& icon);
    static void emo_message(const std::string& message);
    static void p_status(int32_t QuestionOrder, int32_t correctAnswers, int32_t wrongAsnwers);
};
