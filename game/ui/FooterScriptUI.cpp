/*
 * Swaps the home and free-gold buttons and runs the rewarded-video cycle: the button is disabled,
 * a task polls until an ad is ready and enables it, and a tap starts the cycle again.
 */
#include "game/ui/FooterScriptUI.h"

#include "game/market/AdsManager.h"
#include "game/ui/WaitExplained.h"

void FooterScriptUI::Awake() {
    ShowFreeGoldsButton();
    if (auto* f = FreeGoldsButton.Get()) {
        f->Disable();
        if (auto* b = f->Button.Get())
            b->OnDisabledClick.Add([] { WaitExplained::Tell(FreeGoldsTitle, VideoLoadingText); }, *this);
    }
    WaitForRewardedVideo();
}

void FooterScriptUI::ShowFreeGoldsButton() {
    if (auto* h = Home.Get()) h->Hide();
    if (auto* f = FreeGoldsButton.Get()) f->Show();
}

void FooterScriptUI::ShowHomeButton() {
    if (auto* h = Home.Get()) h->Show();
    if (auto* f = FreeGoldsButton.Get()) f->Hide();
}

void FooterScriptUI::GetFreeGolds() {
    AdsManager::ShowRewardedAd("free_golds");
    // Disabled until the new poller finds the next video ready.
    if (auto* f = FreeGoldsButton.Get()) f->Disable();
    WaitForRewardedVideo();
}

void FooterScriptUI::WaitForRewardedVideo() {
    // One poller at a time, however often the button is pressed.
    waiting_.Stop();
    waiting_ = StartTask(EnableFreeGoldsWhenReady());
}

engine::Task<> FooterScriptUI::EnableFreeGoldsWhenReady() {
    while (!AdsManager::IsRewardedAdReady()) co_await engine::Wait(1);
    // Resolved after the wait, since the button may have gone meanwhile.
    if (auto* f = FreeGoldsButton.Get()) f->Enable();
}
