#pragma once
// What an item costs: a virtual price (an amount of one currency, paid at once) or a
// market price (real money through the in-app store, paid later or never).
#include <cstdint>
#include <string>

#include "modules/store/StoreDelegates.h"

namespace Tovaro::Store {

enum class TransactionType { VirtualCurrency = 0, Market = 1 };
// Whether all of an item's prices (And) or any one of them (Or) must be payable.
enum class PricesConnectionType { And = 0, Or = 1 };

const char* ToString(TransactionType type);

class ItemPrice {
public:
    explicit ItemPrice(TransactionType type) : transactionType_(type) {}
    virtual ~ItemPrice() = default;
    ItemPrice(const ItemPrice&) = delete;
    ItemPrice& operator=(const ItemPrice&) = delete;

    // Raised when the price has been paid.
    ConsumeDelegate OnConsume;

    TransactionType GetTransactionType() const { return transactionType_; }

    virtual std::string ToString() const = 0;
    virtual bool CanConsume() = 0;
    virtual void Consume() = 0;
    virtual std::string GetName() const = 0;

    void InvokeOnConsume();

private:
    TransactionType transactionType_;
};

}  // namespace Tovaro::Store
