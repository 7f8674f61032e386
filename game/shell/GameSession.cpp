/*
 * Finds the session among an engine's services, or null without a running engine, and clears its
 * match choice between matches.
 */
#include "game/shell/GameSession.h"

#include "engine/Engine.h"

GameSession* GameSession::Current() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? &Of(*engine) : nullptr;
}

GameSession& GameSession::Of(engine::Engine& engine) { return engine.GetServices().Get<GameSession>(); }

void GameSession::ClearMatch() {
    onlineMode = OnlineMode::None;
    OpponentFriend.reset();
    ChallenegeCastleInfo.reset();
}
