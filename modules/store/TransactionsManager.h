#pragma once
// Shortcuts for giving, taking and buying catalogue items.
#include <string_view>

namespace Tovaro::Store {

class PurchaseableVirtualItem;

class TransactionsManager {
public:
    TransactionsManager() = delete;

    static PurchaseableVirtualItem& Give(PurchaseableVirtualItem& Item);
    static bool Take(PurchaseableVirtualItem& Item);
    // Does nothing when no item of that name is registered.
    static void Buy(std::string_view name);
    static void Buy(PurchaseableVirtualItem& Item);
    static bool CanBuy(PurchaseableVirtualItem& Item);
};

}  // namespace Tovaro::Store
