#pragma once
// The friends scene: the player's friends with their online state, each with a challenge
// button, the normal-or-double choice panel and the help button.
namespace engine {
class Scene;
}

class FriendsScene {
public:
    static void Build(engine::Scene& scene);
};
