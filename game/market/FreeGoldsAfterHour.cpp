/*
 * Runs a countdown from a stored time stamp and tops the gold balance up once the hour is over.
 * Start decides whether the widget stays visible and launches the ShowCounter task;
 * OnApplicationFocus feeds that task through IsPaused and PausedTime. TakeGift does not look at
 * the countdown: it works out the remaining time from the stamp again, so the text on screen is
 * display only. Nothing here sets the stamp; it is read and, with a top-up, removed.
 */
#include "game/market/FreeGoldsAfterHour.h"

#include <cstdio>
#include <string>

#include "engine/Engine.h"
#include "game/shell/GameManagerScript.h"
#include "game/shell/PermanentObjects.h"
#include "game/ui/DialogsUI.h"
#include "modules/store/InventoryItem.h"
#include "modules/store/VirtualCurrenciesManager.h"
#include "modules/store/VirtualCurrency.h"

namespace {

Tovaro::Storage::IntStorageItem* Stamp() {
    auto* objects = PermanentObjects::Instance.Get();
    return objects ? &objects->FreeGoldsPerHour : nullptr;
}

}  // namespace

FreeGoldsAfterHour* FreeGoldsAfterHour::Instance() {
    engine::Engine* e = engine::Engine::Current();
    return e ? e->Scenes().FindComponent<FreeGoldsAfterHour>(true) : nullptr;
}

std::string FreeGoldsAfterHour::FormatRemaining(int64_t seconds) {
    // The minutes are not wrapped into hours, so 3725 seconds give "62:05"; the casts match the
    // %lld format wherever int64_t is another type.
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

void FreeGoldsAfterHour::Awake() {
    focus_ = GetEngine().OnApplicationPause.Add([this](bool paused) { OnApplicationFocus(!paused); }, *this);
}

Tovaro::Store::InventoryItem* FreeGoldsAfterHour::Golds() const {
    return GoldsCurrency ? &GoldsCurrency->Inventory : nullptr;
}

int64_t FreeGoldsAfterHour::Remaining() const {
    auto* stamp = Stamp();
    if (!stamp || !stamp->IsPreviouslyStored()) return 0;
    // With a stamp of 1000 and a present time of 1600 this gives 1000 - 1600 + 3600 = 3000
    // seconds, shown as 50:00; once the hour is over the result is zero or negative.
    return static_cast<int64_t>(stamp->Get()) - GameManagerScript::GetTimeStamp() + WaitSeconds;
}

void FreeGoldsAfterHour::Start() {
    GoldsCurrency = Tovaro::Store::VirtualCurrenciesManager::GetCurrency("gold");
    auto* stamp = Stamp();
    auto* gold = Golds();
    if (stamp && stamp->IsPreviouslyStored() && gold && gold->GetBalance() < GiftBalance) {
        if (auto* icon = CounterIcon.Get()) icon->SetActive(true);
        counter_.Stop();
        counter_ = StartTask(ShowCounter(Remaining()));
        return;
    }
    Hide();
}

void FreeGoldsAfterHour::Hide() {
    counter_.Stop();
    Owner().SetActive(false);
}

engine::Task<> FreeGoldsAfterHour::ShowCounter(int64_t remainingTime) {
    for (;;) {
        if (IsPaused) {
            co_await engine::Wait(1);
            continue;
        }
        // Cut to whole seconds and then cleared, so one absence is deducted once: 3000 left and
        // 90.7 seconds away leave 2910.
        if (PausedTime > 0) {
            remainingTime -= static_cast<int64_t>(PausedTime);
            PausedTime = 0;
        }
        if (remainingTime <= 0) {
            if (auto* icon = CounterIcon.Get()) icon->SetActive(false);
            co_return;
        }
        if (auto* text = CounterText.Get()) text->SetText(FormatRemaining(remainingTime));
        co_await engine::Wait(1);
        --remainingTime;
    }
}

void FreeGoldsAfterHour::OnApplicationFocus(bool hasFocus) {
    const auto now = static_cast<float>(GetEngine().Time().realtimeSinceStartup);
    if (!hasFocus) {
        PauseStartTime = now;
        IsPaused = true;
        return;
    }
    // A return without a recorded pause is ignored, as PauseStartTime would not belong to it.
    if (!IsPaused) return;
    PausedTime = now - PauseStartTime;
    IsPaused = false;
}

void FreeGoldsAfterHour::TakeGift() {
    if (Remaining() > 0) {
        if (auto* dialogs = DialogsUI::Instance.Get())
            dialogs->GetInfoDialog()
                .SetText("في حال كان رصديقك أقل من 10 دنانير، فيمكنك الانتظار إلى حين انتهاء المدة الظاهرة لإكمال "
                         "الرصيد حتى الـ 10")
                .Show();
        return;
    }
    if (auto* gold = Golds()) {
        const int32_t balance = gold->GetBalance();
        // Drops the listener of an earlier tap; the new one is set before Increase, so that it is
        // there for the balance change.
        gift_.Disconnect();
        // The stamp goes with the top-up, so the next fall to 9 or below starts a new hour.
        gift_ = gold->OnBalanceChanged.AddOnce(
            [](Tovaro::Store::InventoryItem&, int32_t) {
                if (auto* stamp = Stamp()) stamp->Remove();
            },
            *this);
        // A balance of 7 gets 3; at 10 or more nothing is added.
        if (balance < GiftBalance) gold->Increase(GiftBalance - balance);
    }
    Hide();
}
