#pragma once
// A market entry for a gold pack paid with real money through the in-app store: its
// price as the store reports it, the amount of gold, and a button that buys it and
// reports the outcome in a dialog. While the store answers, the loading veil is shown.
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "modules/iap/TovaroIAPurchaser.h"

namespace Tovaro::Store {
class VirtualCurrencyPack;
}

class MarketVirtualCurrencyPackUIScript : public engine::Component {
public:
    std::string PackName;
    Tovaro::Store::VirtualCurrencyPack* VCP = nullptr;  // looked up at each click
    engine::Handle<engine::ui::Button> Button;
    engine::Handle<engine::ui::Text> PriceObject;
    engine::Handle<engine::ui::Text> AmountObject;
    engine::Handle<engine::ui::Text> CaptionObject;
    engine::Handle<engine::GameObject> IconObject;

    void OnClick();
    void OnPurchaseSuccess(Tovaro::IAP::TovaroIAPProduct& product);
    void OnPurchaseError(Tovaro::IAP::TovaroIAPProduct* product, Tovaro::IAP::IAItemPurchaseFailureReason reason);

protected:
    void Awake() override;

private:
    void StopListening();
    engine::ScopedConnection succeeded_;
    engine::ScopedConnection failed_;
};
