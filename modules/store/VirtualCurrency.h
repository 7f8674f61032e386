#pragma once
// A virtual currency ("gold", "diamonds"): a named balance with the starting amount a
// device that never stored it receives.
#include <cstdint>
#include <string>

#include "modules/store/InventoryItem.h"

namespace Tovaro::Store {

class VirtualCurrency {
public:
    explicit VirtualCurrency(std::string name, int32_t initialValue = 0);
    virtual ~VirtualCurrency();
    VirtualCurrency(const VirtualCurrency&) = delete;
    VirtualCurrency& operator=(const VirtualCurrency&) = delete;

    std::string Name;
    int32_t InitialValue;
    InventoryItem Inventory;

    virtual std::string ToString() const { return Name; }
    const std::string& GetName() const { return Name; }
    int32_t GetInitialValue() const { return InitialValue; }
};

}  // namespace Tovaro::Store
