/*
 * Finds the store through the running engine and hands out rows by index.
 */
#include "game/friends/LeaderBoardDataManager.h"

#include "engine/Engine.h"
#include "engine/SceneManager.h"

LeaderBoardDataManager* LeaderBoardDataManager::Instance() {
    engine::Engine* e = engine::Engine::Current();
    return e ? e->Scenes().FindComponent<LeaderBoardDataManager>() : nullptr;
}

const Tovaro::BaaS::LeaderBoardDataRow* LeaderBoardDataManager::GetItemDataByIndex(int index) const {
    if (index < 0 || index >= TotalDataCount()) return nullptr;
    // Points into the vector, so a later Add or Init may leave it dangling; use it at once.
    return &mItemDataList[static_cast<std::size_t>(index)];
}
