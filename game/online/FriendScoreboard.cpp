/*
 * Keeps the running score against one opponent in local storage and refreshes it from the backend.
 * RequestFriendScoreBoard opens the storage and asks for the stored totals, and Won or Lost then
 * adds the result of the match. Because the reply arrives later, counted_ and opponentId_ decide
 * whether it may still overwrite the local figures.
 */
#include "game/online/FriendScoreboard.h"

#include "engine/Handle.h"
#include "modules/baas/API.h"
#include "platform/Log.h"

using platform::Log;
using Tovaro::BaaS::API;

void FriendScoreboard::Open(const std::string& opponentId) {
    // Opening the same opponent again keeps the storage and its counts as they are.
    if (FriendScoreboardStorage && opponentId_ == opponentId) return;
    opponentId_ = opponentId;
    FriendScoreboardStorage.reset();
    // The id is part of the storage name, so each opponent has a separate score.
    FriendScoreboardStorage.emplace(StoragePrefix + opponentId);
    counted_ = false;
}

void FriendScoreboard::RequestFriendScoreBoard(const std::string& opponentId) {
    Log::Info("RequestFriendScoreBoard vs Id= {}", opponentId);
    Open(opponentId);
    Tovaro::BaaS::GetScoreBoardRequest request;
    request.PlayerId = opponentId;
    // The component may be destroyed before the reply arrives, so the callback resolves a handle
    // instead of using this.
    engine::Handle<FriendScoreboard> self(this);
    API::GetScoreBoard(request, [self, opponentId](const Tovaro::BaaS::GetScoreBoardResult& result) {
        if (result.isError) {
            Log::Info("OnGotScoreBoard.Error{}", Tovaro::BaaS::ErrorName(result.Error));
            return;
        }
        auto* board = self.Get();
        // A reply that comes after this match's result was counted would take it back.
        if (!board || board->opponentId_ != opponentId || board->counted_) return;
        // Both totals are replaced, not added to, and saved together.
        board->FriendScoreboardStorage->SetInt("me", result.Mine);
        board->FriendScoreboardStorage->SetInt("opp", result.Opponent);
        board->FriendScoreboardStorage->Save();
    });
}

void FriendScoreboard::Won() {
    if (!FriendScoreboardStorage) return;
    // Set before the request goes out, so a score reply still under way cannot undo the increment
    // below.
    counted_ = true;
    FriendScoreboardStorage->SetInt("me", FriendScoreboardStorage->GetInt("me") + 1);
    FriendScoreboardStorage->Save();
    Tovaro::BaaS::WonScoreBoardRequest request;
    request.PlayerId = opponentId_;
    API::WonScoreBoard(request, [](const Tovaro::BaaS::WonScoreBoardResult& result) {
        if (result.isError) Log::Info("OnWonScoreBoard.Error{}", Tovaro::BaaS::ErrorName(result.Error));
    });
}

// Changes the local count only; unlike Won, it sends no request. Before an opponent has been
// opened it does nothing.
void FriendScoreboard::Lost() {
    if (!FriendScoreboardStorage) return;
    counted_ = true;
    FriendScoreboardStorage->SetInt("opp", FriendScoreboardStorage->GetInt("opp") + 1);
    FriendScoreboardStorage->Save();
}

// Reads 0 until an opponent has been opened.
int FriendScoreboard::Mine() { return FriendScoreboardStorage ? FriendScoreboardStorage->GetInt("me") : 0; }

int FriendScoreboard::Opponent() { return FriendScoreboardStorage ? FriendScoreboardStorage->GetInt("opp") : 0; }
