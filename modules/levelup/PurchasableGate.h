#pragma once
// Opens when a catalogue item is purchased; Purchase() starts buying it.
#include <string>

#include "modules/levelup/Gate.h"

namespace Tovaro::Store {
class PurchaseableVirtualItem;
}

namespace Tovaro::LevelUp {

class PurchasableGate : public Gate {
public:
    PurchasableGate(std::string _Name, Store::PurchaseableVirtualItem& pvi);

    Store::PurchaseableVirtualItem& PVI() const { return *pvi_; }

    // Buys the item with its one price; the gate opens once the purchase completes.
    void Purchase();
    void SubscribeToEvents() override;
    void UnsubscribeFromEvents() override;

private:
    Store::PurchaseableVirtualItem* pvi_;
    engine::ScopedConnection watch_;
};

}  // namespace Tovaro::LevelUp
