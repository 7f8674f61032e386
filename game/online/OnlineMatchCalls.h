#pragma once
// What the other phone's remote calls (and the simulated opponent, as if they had come)
// ask of the open online match. The handlers of NetworkManualRPCs raise these; the
// match's controllers listen while their scene is open, so a call that comes after the
// scene has gone reaches nobody. A service of the running engine (engine/RunServices.h).
#include <cstdint>
#include <string>

#include "engine/Event.h"

struct OnlineMatchCalls {
    engine::Event<> StartRaceArrived;
    engine::Event<const std::string&> QuestionsIdsArrived;
    engine::Event<const std::string&> EmojiIconArrived;
    engine::Event<const std::string&> EmojiMessageArrived;
    engine::Event<int32_t, int32_t, int32_t> StatusArrived;
};
