#pragma once
// The market: a title over the body into which the market's controller puts its entries,
// and the templates of those entries and of their icons.
namespace engine {
class Scene;
class SceneManager;
}

class MarketScene {
public:
    static void RegisterTemplates(engine::SceneManager& scenes);
    static void Build(engine::Scene& scene);
};
