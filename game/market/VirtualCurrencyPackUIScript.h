#pragma once
// A market entry for a pack priced in another virtual currency: bought at once when the
// balance allows it, otherwise the player is told the balance is short.
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Tovaro::Store {
class PurchaseableVirtualItem;
class VirtualCurrencyPack;
}

class VirtualCurrencyPackUIScript : public engine::Component {
public:
    std::string PackName;
    Tovaro::Store::VirtualCurrencyPack* VCP = nullptr;
    engine::Handle<engine::ui::Text> PriceObject;
    engine::Handle<engine::ui::Text> AmountObject;
    engine::Handle<engine::GameObject> IconObject;
    engine::Handle<engine::ui::Text> CaptionObject;
    engine::Handle<engine::GameObject> OtherIconObject;
    engine::Handle<engine::ui::Text> OtherCaptionObject;
    engine::Handle<engine::ui::Button> Button;

    void OnClick();
    void OnItemPurchased(Tovaro::Store::PurchaseableVirtualItem& item);

protected:
    void Awake() override;

private:
    engine::ScopedConnection purchased_;
};
