#pragma once
// The leaderboard: the player's own rank over a recycling list of everybody's records.
namespace engine {
class Scene;
}

class LeaderBoardScene {
public:
    static void Build(engine::Scene& scene);
};
