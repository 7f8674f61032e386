/*
 * Calls the Register function of each endpoint group on the one router it is given, so a group
 * whose line is absent from RegisterEndpoints has none of its paths served.
 */
#include "server/api/Endpoints.h"

namespace server {

void RegisterEndpoints(Router& router) {
    RegisterPlayerEndpoints(router);
    RegisterSettingsEndpoints(router);
    RegisterQuestionEndpoints(router);
    RegisterSaveEndpoints(router);
    RegisterPlayerStateEndpoints(router);
    RegisterCatalogueEndpoints(router);
    RegisterRoomEndpoints(router);
    RegisterFriendEndpoints(router);
    RegisterChallengeEndpoints(router);
    RegisterScoreboardEndpoints(router);
}

}  // namespace server
