#pragma once
// What the market's entries share: the dialogs they report through, the player's gold
// and the purchase message both kinds of pack show.
#include <cstdint>

class DialogInfoUI;
class DialogConfirmUI;
namespace Tovaro::Store {
class InventoryItem;
}

class MarketMessages {
public:
    MarketMessages() = delete;

    // The dialog, reset; null while the dialog service does not exist.
    static DialogInfoUI* Info();
    static DialogConfirmUI* Confirm();
    // The player's gold: the persistent objects' item, else the catalogue's.
    static Tovaro::Store::InventoryItem* Golds();
    // "تمت العملية": amount gold was added to the balance.
    static void ShowPurchaseSucceeded(int32_t amount);
    // Back to the main scene, through the frame's confirmation when a match runs.
    static void GoHome();
};
