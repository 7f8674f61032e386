#include "game/shell/LoginFlow.h"

#include <string_view>

#include "game/shell/CastleNode.h"
#include "game/shell/DecimalInt.h"
#include "game/shell/PermanentObjects.h"
#include "game/shell/PictureDownloads.h"
#include "network/Game.h"
#include "platform/Log.h"

using platform::Log;

void LoginFlow::OnLogin(const Tovaro::BaaS::LoginResult& result) {
    if (result.isError) {
        Log::Info("OnLogin error {}", Tovaro::BaaS::ErrorName(result.Error));
        return;
    }
    if (result.PlayerID.empty()) {
        Log::Warning("OnLogin.result.PlayerID is null");
        return;
    }
    if (result.BaseId.empty()) {
        Log::Warning("OnLogin.result.BaseIdis null");
        return;
    }
    if (auto* profile = PermanentObjects::HeaderProfile()) {
        // The text widget shapes what it is given, so it gets the logical name; it shapes
        // Arabic names and leaves Latin ones as they are, as Localize would.
        if (!result.DisplayName.empty())
            if (auto* name = profile->Name.Get()) name->SetText(result.DisplayName);
        pictures_.Fill(profile->Image, result.Avatar);
    }
    NetworkHandler::Player player;
    player.Avatar = result.Avatar;
    player.Id = DecimalInt(result.PlayerID);
    player.BaseId = DecimalInt(result.BaseId);
    player.Rank = result.Rank;
    player.DisplayName = result.DisplayName;
    NetworkHandler::Game::player() = player;
    CastleNode::RefreshHeader();
    Log::Info("player.Id {}, BaseId {}", player.Id, player.BaseId);
    loggedIn_.Invoke();
}
