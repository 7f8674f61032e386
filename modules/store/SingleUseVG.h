#pragma once
// A catalogue item that is used up; a consumable product when it has a market price.
#include "modules/store/PurchaseableVirtualItem.h"

namespace Tovaro::Store {

class SingleUseVG : public PurchaseableVirtualItem {
public:
    using PurchaseableVirtualItem::PurchaseableVirtualItem;
};

}  // namespace Tovaro::Store
