#pragma once
// What a successful backend login (the device's or a social network's) changes in the
// game: the header's name and picture, the multiplayer identity of the local player and
// the header's castle; then it says so through the event it was given.
#include "engine/Event.h"
#include "modules/baas/LoginRecords.h"

class PictureDownloads;

class LoginFlow {
public:
    LoginFlow(PictureDownloads& pictures, engine::Event<>& loggedIn) : pictures_(pictures), loggedIn_(loggedIn) {}

    // A failed login, or one without a player id or base id, is logged and changes nothing.
    void OnLogin(const Tovaro::BaaS::LoginResult& result);

private:
    PictureDownloads& pictures_;
    engine::Event<>& loggedIn_;
};
