/*
 * Gives transaction types a readable name and raises a price's paid event.
 */
#include "modules/store/ItemPrice.h"

namespace Tovaro::Store {

const char* ToString(TransactionType type) {
    switch (type) {
        case TransactionType::VirtualCurrency: return "VirtualCurrency";
        case TransactionType::Market: return "Market";
    }
    // Reached only for a value outside the enumerators.
    return "Unknown";
}

void ItemPrice::InvokeOnConsume() {
    if (OnConsume.HasHandlers()) OnConsume.Invoke(*this);
}

}  // namespace Tovaro::Store
