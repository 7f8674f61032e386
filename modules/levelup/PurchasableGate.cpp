/*
 * Purchase only starts the buying. The opening comes from the item's OnItemPurchased event, so a
 * purchase started elsewhere opens the gate too, as long as it is subscribed at that moment.
 */
#include "modules/levelup/PurchasableGate.h"

#include <utility>

#include "modules/store/PurchaseableVirtualItem.h"

namespace Tovaro::LevelUp {

PurchasableGate::PurchasableGate(std::string _Name, Store::PurchaseableVirtualItem& pvi)
    : Gate(std::move(_Name)), pvi_(&pvi) {
    SubscribeUnlessOpen();
}

void PurchasableGate::Purchase() { pvi_->Buy(); }

void PurchasableGate::SubscribeToEvents() {
    watch_ = pvi_->OnItemPurchased.Add([this](Store::PurchaseableVirtualItem&) { ForceOpen(); });
}

void PurchasableGate::UnsubscribeFromEvents() { watch_.Disconnect(); }

}  // namespace Tovaro::LevelUp
