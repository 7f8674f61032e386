/*
 * Gathers the player's progress, sends it in one request and takes the rank from the reply. The
 * reply handler captures nothing, so it does not depend on the scene that asked for the report.
 */
#include "game/shell/PlayerData.h"

#include "game/shell/CastleNode.h"
#include "modules/baas/API.h"
#include "modules/levelup/LevelUpManager.h"
#include "modules/levelup/Score.h"
#include "network/Game.h"
#include "platform/Log.h"

using platform::Log;

void PlayerData::Report() {
    int record = 0;
    if (auto* score = Tovaro::LevelUp::LevelUpManager::GetScore("personal_challenge"))
        record = static_cast<int>(score->GetBestRecord());
    Tovaro::BaaS::UpdatePlayerDataRequest request;
    // Without a current node the name goes out empty and the request is still sent.
    auto* node = CastleNode::Current();
    request.Data.castle_node = node ? node->Name : std::string();
    request.Data.persoal_score = static_cast<float>(record);
    Log::Info("UpdatePlayerData:  castle_node={}, persoal_score={}", request.Data.castle_node, record);
    // An error is only logged. The identity then keeps its earlier rank, as it does when the reply
    // carries a rank of 0.
    Tovaro::BaaS::API::UpdatePlayerData(request, [](const Tovaro::BaaS::UpdatePlayerDataResult& result) {
        if (result.isError) {
            Log::Info("UpdatePlayerData.Error{}", Tovaro::BaaS::ErrorName(result.Error));
            return;
        }
        // The identity exists once a login has set it up.
        if (result.Player.Rank > 0 && NetworkHandler::Game::player().Id != 0)
            NetworkHandler::Game::player().Rank = result.Player.Rank;
    });
}
