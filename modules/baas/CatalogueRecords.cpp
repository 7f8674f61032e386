/*
 * Fills the catalogue records from a reply and then settles what the raw fields leave open. Enums
 * are read as numbers and overruled by a known text: Type 0 with strType "currency" ends as
 * currency, while an unknown text keeps the number. A level's text is parsed into Data in the same
 * pass.
 */
#include "modules/baas/CatalogueRecords.h"

#include "platform/Json.h"

namespace Tovaro::BaaS {

void Item::Read(JsonFields& f) {
    // Seeded from the field, so the cast back below has a defined value.
    int32_t type = static_cast<int32_t>(Type);
    f("Type", type)("strType", strType)("Name", Name);
    Type = static_cast<ItemType>(type);
    // The text wins over the number: older replies sent only the text.
    if (strType == "item")
        Type = ItemType::item;
    else if (strType == "currency")
        Type = ItemType::currency;
}

void OfferItem::Read(JsonFields& f) {
    Item::Read(f);
    f("Amount", Amount)("Price", Price);
}

void Offer::Read(JsonFields& f) {
    int32_t type = static_cast<int32_t>(Type);
    f("Name", Name)("DisplayName", DisplayName)("strType", strType)("Type", type)("Price", Price)("Items", Items)(
        "remainingSeconds", remainingSeconds);
    Type = static_cast<OfferType>(type);
    if (strType == "free")
        Type = OfferType::free;
    else if (strType == "offer")
        Type = OfferType::offer;
}

void SpecialEventChapterLevelData::Read(JsonFields& f) {
    f("Name", Name)("StrData", StrData);
    auto parsed = platform::ParseJson(StrData);
    Data = parsed ? std::move(*parsed) : Json();
}

}  // namespace Tovaro::BaaS
