/*
 * Shows the castle's description and runs the countdown that leads into the match. Enabling the
 * panel starts the countdown task and disabling it stops the task, so the manager's StartQuiz is
 * reached only when the count runs to its end.
 */
#include "game/challenges/CastleChallengeIntroUI.h"

#include "engine/GameObject.h"
#include "engine/ui/ClipPlayer.h"
#include "game/challenges/CastleChallengeManager.h"
#include "game/shell/GameManagerScript.h"
#include "game/ui/AudioSourcesManager.h"
#include "platform/Log.h"

void CastleChallengeIntroUI::OnEnable() {
    auto* manager = Manager.Get();
    const CastleInfo* castle = manager ? manager->Castle() : nullptr;
    if (auto* text = IntroCastleDescription.Get(); text && castle)
        text->SetText(GameManagerScript::SplitIntoLines(castle->Description, DescriptionCharsPerLine));
    // Stopping the old task first keeps two countdowns from running together and starting the
    // match twice.
    countdown_.Stop();
    countdown_ = StartTask(StartQuizAfterWhile(0));
}

void CastleChallengeIntroUI::OnDisable() { countdown_.Stop(); }

// Waits for delay, then holds each of the three steps for one second, so the match starts delay +
// 3 seconds after the call. Missing text or sound doesn't shorten the count.
engine::Task<> CastleChallengeIntroUI::StartQuizAfterWhile(float delay) {
    platform::Log::Info("Start quiz after {}", delay);
    co_await engine::Wait(delay);
    auto* countdown = CountDownText.Get();
    if (countdown) countdown->Owner().SetActive(true);
    for (const char* step : {"3", "2", "1"}) {
        if (auto* audio = AudioSourcesManager::Instance.Get(); audio && CountDownSound) audio->PlaySound(CountDownSound, 1);
        if (countdown) {
            countdown->SetText(step);
            if (auto* clips = countdown->Owner().GetComponent<engine::ui::ClipPlayer>()) clips->Play();
        }
        co_await engine::Wait(1);
    }
    if (auto* manager = Manager.Get()) manager->StartQuiz();
}
