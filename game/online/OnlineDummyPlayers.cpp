/*
 * Holds the list of decoys and puts a randomly drawn one on the intro card each turn until paused.
 * Decoys add themselves from Start, which needs the rotation's Awake to have run, since that sets
 * Instance and empties the list. Play and Pause steer the loop through IsSwitching.
 */
#include "game/online/OnlineDummyPlayers.h"

#include "engine/Engine.h"
#include "game/online/OnlineChallengeCard.h"

void OnlineDummyPlayer::Start() {
    if (auto* rotation = OnlineDummyPlayers::Instance.Get()) rotation->AddDummyPlayer(*this);
}

void OnlineDummyPlayers::Awake() {
    Instance.Set(*this);
    DummyPlayers.clear();
    IsSwitching = false;
}

void OnlineDummyPlayers::OnDestroy() {
    turn_.Stop();
    Instance.Clear(*this);
}

void OnlineDummyPlayers::AddDummyPlayer(OnlineDummyPlayer& player) {
    DummyPlayers.emplace_back(&player);
}

void OnlineDummyPlayers::Play() {
    if (IsSwitching) return;
    IsSwitching = true;
    // Pause only clears the flag, so an earlier loop may still be in its wait. Without this stop
    // it would wake, find the flag set again and run beside the new one.
    turn_.Stop();
    turn_ = StartTask(SwitchBetweenDummyPlayers());
}

void OnlineDummyPlayers::Pause() {
    if (auto* card = IntroOpponenetCard.Get()) card->ClearPicture();
    IsSwitching = false;
}

engine::Task<> OnlineDummyPlayers::SwitchBetweenDummyPlayers() {
    // Decoys register when they start, a frame after the search may have begun.
    while (IsSwitching) {
        ShowNext();
        co_await engine::Wait(SwitchInterval);
    }
}

void OnlineDummyPlayers::ShowNext() {
    const int count = static_cast<int>(DummyPlayers.size());
    auto& random = GetEngine().Rng();
    // A draw that hits a vanished decoy or the one shown last is wasted, and the limit of ten
    // keeps the turn finite. With a single decoy, the turns after the first use up their draws and
    // leave the card as it is.
    for (int draw = 0; draw < DrawsPerTurn && count > 0; ++draw) {
        // The last decoy of the list is never drawn (with one decoy, the only one is).
        const auto index = static_cast<std::size_t>(random.Range(0, count - 1));
        OnlineDummyPlayer* candidate = DummyPlayers[index].Get();
        if (!candidate || candidate == LastPlayer.Get()) continue;
        LastPlayer = engine::Handle<OnlineDummyPlayer>(candidate);
        if (auto* card = IntroOpponenetCard.Get()) {
            card->SetName(candidate->Name);
            card->SetPicture(candidate->Avatar);
        }
        return;
    }
}
