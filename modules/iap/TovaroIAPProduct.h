#pragma once
// One product of the in-app store and the catalogue item it pays for.
#include <string>

namespace Tovaro::Store {
class PurchaseableVirtualItem;
}

namespace Tovaro::IAP {

enum class TovaroIAPProductType { Consumable = 0, Nonconsumable = 1 };

class TovaroIAPProduct {
public:
    TovaroIAPProduct(TovaroIAPProductType type, std::string name, float price)
        : Name(std::move(name)), Price(price), Type(type) {}
    TovaroIAPProduct(std::string name, float price)
        : TovaroIAPProduct(TovaroIAPProductType::Consumable, std::move(name), price) {}

    // The product id in the platform store, equal to the market price's name.
    std::string Name;
    // Replaced by the store's localized price once the store has initialised.
    float Price;
    TovaroIAPProductType Type;

    void SetType(TovaroIAPProductType type) { Type = type; }
    const std::string& GetName() const { return Name; }
    float GetPrice() const { return Price; }
    void SetPrice(float _Price) { Price = _Price; }
    TovaroIAPProductType GetIAPType() const { return Type; }
    void LinkToPurchaseableVirtualItem(Store::PurchaseableVirtualItem* item) { pvi_ = item; }
    Store::PurchaseableVirtualItem* PVI() const { return pvi_; }

private:
    Store::PurchaseableVirtualItem* pvi_ = nullptr;
};

}  // namespace Tovaro::IAP
