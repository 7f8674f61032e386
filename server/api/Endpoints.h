#pragma once
// One Register function per group of endpoints. A new group adds its function here and
// one line to RegisterEndpoints; a new endpoint in a group touches only that group's file.
#include "server/api/Router.h"

namespace server {

void RegisterPlayerEndpoints(Router& router);
void RegisterSettingsEndpoints(Router& router);
void RegisterQuestionEndpoints(Router& router);
void RegisterSaveEndpoints(Router& router);
void RegisterPlayerStateEndpoints(Router& router);
void RegisterCatalogueEndpoints(Router& router);
void RegisterRoomEndpoints(Router& router);
void RegisterFriendEndpoints(Router& router);
void RegisterChallengeEndpoints(Router& router);
void RegisterScoreboardEndpoints(Router& router);

void RegisterEndpoints(Router& router);

}  // namespace server
