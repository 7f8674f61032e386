#pragma once
// The head-to-head score against the opponent of a match with a friend or a known
// player: how often each of the two has won against the other, kept on the device as
// "scoreboard_vs_<opponent's Id>" ("me", "opp") and at the backend. It asks the backend
// for the score when the match starts and reports the local player's wins to it.
#include <optional>
#include <string>

#include "engine/Component.h"
#include "modules/storage/DictionaryStorageItem.h"

class FriendScoreboard : public engine::Component {
public:
    static constexpr const char* StoragePrefix = "scoreboard_vs_";

    // The score against the opponent it was opened for; absent until then.
    std::optional<Tovaro::Storage::DictionaryStorageItem> FriendScoreboardStorage;

    // Opens the score against the opponent with this account id and asks the backend for
    // it: a reply overwrites both numbers (unless this match's result was counted
    // meanwhile), a failure keeps what was stored.
    void RequestFriendScoreBoard(const std::string& opponentId);
    // The score against opponentId, opened without asking the backend when it is not the
    // one open already.
    void Open(const std::string& opponentId);
    const std::string& OpponentId() const { return opponentId_; }

    // A won match: "me" + 1, saved, and the win reported to the backend (a failure is
    // only logged).
    void Won();
    // A lost match: "opp" + 1, saved.
    void Lost();
    int Mine();
    int Opponent();

private:
    std::string opponentId_;
    bool counted_ = false;
};
