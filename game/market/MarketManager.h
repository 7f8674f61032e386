#pragma once
// The market scene's controller: lists the catalogue's gold packs with their prices, the
// rewarded video once one is ready and, for a player logged in to the social network,
// the invitation of friends; entries stack down the body, 5 units apart.
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Task.h"

namespace engine {
class GameObject;
}
namespace Tovaro::Store {
class PurchaseableVirtualItem;
}
class MarketActionPackUIScript;

class MarketManager : public engine::Component {
public:
    // The market of the running scene, or null outside it.
    static MarketManager* Instance();

    // Entry templates and icons, registered by the market scene (MarketScene).
    static constexpr std::string_view MarketVirtualCurrencyPack = "MarketVirtualCurrencyPack";
    static constexpr std::string_view VirtualCurrencyPack = "VirtualCurrencyPack";
    static constexpr std::string_view MarketActionPackUI = "MarketActionPackUI";
    static constexpr std::string_view VideoIcon = "VideoIcon";
    static constexpr std::string_view FacebookIcon = "FacebookIcon";
    static constexpr std::string_view Gold2 = "Gold2";
    static constexpr std::string_view Gold3 = "Gold3";
    static constexpr std::string_view Gold4 = "Gold4";
    static constexpr float EntryGap = 5;

    engine::Handle<engine::GameObject> MarketBody;
    float topOffset = 0;

    void AddFacebookInviteButton();
    engine::Task<> AddVideoButtonOnReady();

    // "10$" for 10: the shortest decimal form of a price the store has not reported yet.
    static std::string FallbackPriceText(float price);

protected:
    void Awake() override;
    void Start() override;

private:
    void AddPack(Tovaro::Store::PurchaseableVirtualItem& item);
    MarketActionPackUIScript* AddActionEntry(std::string_view name, std::string_view actionIcon, int golds);
    engine::GameObject* NewEntry(std::string_view templateName);
    void Place(engine::GameObject& entry);
    engine::ScopedConnection back_;
    engine::TaskHandle video_;
};
