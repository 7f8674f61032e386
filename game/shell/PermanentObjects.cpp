/*
 * Ties the shared frame to the store, the quiz and the scenes. Awake registers the object and
 * subscribes to the quiz's events; Start looks up the two currency items, copies their balances
 * into the header and from then on lets balance events move the counters. The navigation methods
 * pass through one gate that either changes the scene directly or asks first, depending on a flag
 * the quiz sets. The static display helpers look up the registered object on each call and do
 * nothing when it or the widget is absent.
 */
#include "game/shell/PermanentObjects.h"

#include <algorithm>

#include "engine/Engine.h"
#include "game/quiz/QuizShellLink.h"
#include "game/shell/SceneLoader.h"
#include "game/ui/AudioSourcesManager.h"
#include "game/ui/DialogsUI.h"
#include "modules/core/Utility.h"
#include "modules/store/StoreManager.h"
#include "platform/Log.h"

using platform::Log;

void PermanentObjects::Awake() {
    Instance.Set(*this);
    GetEngine().DontDestroyOnLoad(Owner());
    if (auto* audio = AudioSourcesManager::Instance.Get()) BackgroundMusicSource = audio->PlayMusic(BackgroundMusic, 0.5f, true);
    ListenToQuiz();
}

void PermanentObjects::ListenToQuiz() {
    // Drops the connections of an earlier call, so that listening again does not handle one event
    // twice.
    quiz_.clear();
    quiz_.emplace_back(QuizShellLink::OnConfirmOnButtonsClick.Add([this](bool ask, const std::string& message) {
        ShouldShowConfirmOnButtonsClick = ask;
        ConfirmMessageOnButtonsClick = message;
        // The match ended under its leave question: nothing is left to leave.
        if (!ask && leaveAsked_) {
            // The confirm dialog is shared with other screens, so it is closed only while
            // leaveAsked_ says that this object's own question is up.
            leaveAsked_ = false;
            if (auto* dialogs = DialogsUI::Instance.Get(); dialogs && dialogs->Confirm) dialogs->Confirm->Hide();
        }
    }));
    quiz_.emplace_back(QuizShellLink::OnLoadingNote.Add([](const std::string& note) { SetLoadingNote(note); }));
    quiz_.emplace_back(QuizShellLink::OnLoadingIndicator.Add([](bool on) { on ? ShowLoading() : HideLoading(); }));
    quiz_.emplace_back(QuizShellLink::OnPauseBackgroundMusic.Add([this] {
        if (auto* music = BackgroundMusicSource.Get()) music->Pause();
    }));
    quiz_.emplace_back(QuizShellLink::OnRestartBackgroundMusic.Add([this] {
        if (auto* music = BackgroundMusicSource.Get()) music->Restart();
    }));
}

void PermanentObjects::Start() {
    // The catalogue is defined by now: start-up makes these objects after it.
    PlayerGolds = Tovaro::Store::StoreManager::GetInventoryItem("gold");
    PlayerDiamonds = Tovaro::Store::StoreManager::GetInventoryItem("diamonds");
    if (PlayerGolds) {
        // The counter gets its starting value here, since a balance event comes only with a
        // change.
        if (auto* h = Header.Get(); h && h->Golds) h->Golds->SetValueAtOnce(PlayerGolds->GetBalance());
        PlayerGolds->OnBalanceChanged.Add(
            [this](Tovaro::Store::InventoryItem& item, int32_t amount) { OnGoldChange(item, amount); }, *this);
    } else {
        Log::Warning("PermanentObjects: there is no \"gold\" item; the gold counter stays still");
    }
    // One handler serves both ways coins reach the header, the particle burst and the flight, so
    // both make the same sound.
    auto coinSound = [this] {
        if (auto* audio = AudioSourcesManager::Instance.Get()) audio->PlaySound(GoldSound, 1.0f);
    };
    if (auto* h = Header.Get(); h && h->GoldsParticles2D) h->GoldsParticles2D->OnParticle.Add(coinSound, *this);
    if (auto* h = Header.Get(); h && h->Flight) h->Flight->OnLanded.Add(coinSound, *this);
    if (PlayerDiamonds) {
        if (auto* h = Header.Get(); h && h->Diamonds) h->Diamonds->SetValueAtOnce(PlayerDiamonds->GetBalance());
        PlayerDiamonds->OnBalanceChanged.Add(
            [this](Tovaro::Store::InventoryItem& item, int32_t amount) { OnDiamondsChange(item, amount); }, *this);
    } else {
        Log::Warning("PermanentObjects: there is no \"diamonds\" item; the diamond counter stays still");
    }
}

void PermanentObjects::OnDestroy() {
    quiz_.clear();
    Instance.Clear(*this);
}

void PermanentObjects::OnGoldChange(Tovaro::Store::InventoryItem& item, int32_t Amount) {
    HeaderScriptUI* header = Header.Get();
    // The early return also skips the free-gold check at the end, which therefore runs only for a
    // real change with a header present.
    if (Amount == 0 || !header) return;
    const int32_t balance = item.GetBalance();
    Log::Info("Gold changed to {} by adding {}", balance, Amount);
    if (header->Golds) header->Golds->SetValue(balance);
    // A held counter shows the gain by the coin flight that follows instead.
    const bool held = header->Golds && header->Golds->IsHeld();
    // Losses play no burst. For gains the second argument grows by 0.1 per coin up to 1.5: 5 coins
    // give 0.5, and 15 or more give 1.5.
    if (Amount > 0 && !held && header->GoldsParticles2D)
        header->GoldsParticles2D->Play(Amount, std::min(static_cast<float>(Amount) * 0.1f, 1.5f));
    // The time stamp is written only when none is stored: falling to 9 starts the hour, and
    // falling on to 4 keeps that start. A balance of exactly 10 starts nothing.
    if (balance < FreeGoldsThreshold && !FreeGoldsPerHour.IsPreviouslyStored()) {
        FreeGoldsPerHour.Set(Tovaro::Utility::GetTimeStamp());
        FreeGoldsPerHour.Save();
    }
}

void PermanentObjects::OnDiamondsChange(Tovaro::Store::InventoryItem& item, int32_t) {
    const int32_t balance = item.GetBalance();
    Log::Info("Diamonds changed to {}", balance);
    if (auto* h = Header.Get(); h && h->Diamonds) h->Diamonds->SetValue(balance);
}

// Takes a plain function pointer, so the chosen scene change can still be called if this object is
// gone when the player answers.
void PermanentObjects::LeaveTo(void (*go)()) {
    if (!ShouldShowConfirmOnButtonsClick) {
        go();
        return;
    }
    auto* dialogs = DialogsUI::Instance.Get();
    if (!dialogs) {
        Log::Warning("PermanentObjects: no dialogs to confirm leaving the match; staying");
        return;
    }
    // The answer may come after this object is destroyed, so the buttons reach it through a handle
    // and not through a captured this.
    engine::Handle<PermanentObjects> self(this);
    auto answered = [self] {
        if (auto* me = self.Get()) me->leaveAsked_ = false;
    };
    dialogs->GetConfirmDialog()
        .SetText(ConfirmMessageOnButtonsClick)
        .GreenButtonOnClick([answered, go] {
            // The question counts as answered before the scene change begins, so a quiz event
            // raised on the way out does not try to close the dialog.
            answered();
            go();
        })
        .RedButtonOnClick(answered)
        .Show();
    // Cleared again by either button, or by the quiz when the match ends first.
    leaveAsked_ = true;
}

void PermanentObjects::GoToMainScene() { LeaveTo(&SceneLoader::GoToMainScene); }

void PermanentObjects::GoToMarket() { LeaveTo(&SceneLoader::GoToMarket); }

void PermanentObjects::GoToSettings() { LeaveTo(&SceneLoader::GoToSettings); }

// Before Start has run, or when Start found no item, the catalogue is asked anew, so callers must
// still expect null.
Tovaro::Store::InventoryItem* PermanentObjects::Golds() {
    if (auto* objects = Instance.Get(); objects && objects->PlayerGolds) return objects->PlayerGolds;
    return Tovaro::Store::StoreManager::GetInventoryItem("gold");
}

void PermanentObjects::ShowLoading() {
    if (auto* p = Instance.Get(); p && p->Loading) p->Loading->SetActive(true);
}

void PermanentObjects::HideLoading() {
    if (auto* p = Instance.Get(); p && p->Loading) p->Loading->SetActive(false);
    // Without this, a retry note from the last wait would still be there the next time the veil is
    // shown.
    SetLoadingNote(LoadingCaption);
}

HeaderScriptUI* PermanentObjects::CurrentHeader() {
    auto* p = Instance.Get();
    return p ? p->Header.Get() : nullptr;
}

void PermanentObjects::ShowHeader(bool on) {
    auto* header = CurrentHeader();
    if (!header) return;
    if (on) header->Show();
    else header->Hide();
}

HeaderProfileUI* PermanentObjects::HeaderProfile() {
    auto* header = CurrentHeader();
    return header ? header->Profile.Get() : nullptr;
}

void PermanentObjects::HoldGold(float seconds) {
    auto* header = CurrentHeader();
    if (auto* counter = header ? header->Golds.Get() : nullptr) counter->Hold(seconds);
}

void PermanentObjects::FlyGold(const engine::ui::RectTransform& from) {
    auto* header = CurrentHeader();
    if (auto* flight = header ? header->Flight.Get() : nullptr) flight->Fly(from);
}

void PermanentObjects::SetLoadingNote(std::string_view note) {
    if (auto* p = Instance.Get(); p && p->LoadingNote) p->LoadingNote->SetText(std::string(note));
}
