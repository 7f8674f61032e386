#pragma once
// A catalogue item kept for good; a non-consumable product when it has a market price.
#include "modules/store/PurchaseableVirtualItem.h"

namespace Tovaro::Store {

class LifeTime : public PurchaseableVirtualItem {
public:
    using PurchaseableVirtualItem::PurchaseableVirtualItem;
};

}  // namespace Tovaro::Store
