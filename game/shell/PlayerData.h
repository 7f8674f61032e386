#pragma once
// What the leaderboards read of the player at the backend: the personal challenge's
// record and the current map node, sent after a new record and after every advance.
class PlayerData {
public:
    // Sends the record of "personal_challenge" (a whole number, 0 without that score) with
    // the current node's name; the rank in the reply goes to the multiplayer identity.
    static void Report();
};
