#pragma once
// One participant of a room: the backend's member record, used as it comes off the wire.
#include "modules/baas/NetworkRecords.h"

namespace NetworkHandler {

using Player = Tovaro::BaaS::RoomPlayer;

}  // namespace NetworkHandler
