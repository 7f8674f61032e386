#pragma once
// Defines the game's whole catalogue once per run: the personal challenge's score, the
// currencies, the gold packs, the 15 castles with their 10 nodes each; and hands the
// market-priced items to the in-app store.
#include "engine/Event.h"

class InventoryInitializer {
public:
    InventoryInitializer() = delete;

    // Raised at the end of init(), before it returns.
    static inline engine::Event<> OnFinish;

    static void init();
    // Installs the platform purchaser, makes the packs its products and starts the store.
    static void initIAP();
};
