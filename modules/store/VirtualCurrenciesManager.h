#pragma once
// The registry of the virtual currencies, by name, in registration order.
#include <string_view>
#include <vector>

namespace Tovaro::Store {

class VirtualCurrency;

class VirtualCurrenciesManager {
public:
    VirtualCurrenciesManager() = delete;

    static VirtualCurrency* GetCurrency(std::string_view Name);
    static void AddCurrency(VirtualCurrency& item);
    static std::vector<VirtualCurrency*> GetCurrencies();

    static void ForgetCurrency(const VirtualCurrency& item);  // by its destructor only
};

}  // namespace Tovaro::Store
