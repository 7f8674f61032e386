#pragma once
// The store transactions whose goods the player has been given, kept on the device
// ("iap.delivered_transactions"), so a purchase the store delivers again (after the game
// was killed before acknowledging it) is acknowledged without being paid twice.
#include <cstddef>
#include <string_view>

namespace Tovaro::IAP {

class DeliveredTransactions {
public:
    static constexpr const char* Key = "iap.delivered_transactions";
    // The store forgets a transaction once acknowledged; only the latest few can come back.
    static constexpr std::size_t Kept = 100;

    static bool Contains(std::string_view transactionID);
    static void Remember(std::string_view transactionID);
};

}  // namespace Tovaro::IAP
