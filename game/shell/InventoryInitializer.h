#pragma once
// Defines the game's whole catalogue once per run: the personal challenge's score, the
// currencies, the gold packs, the 15 castles with their 10 nodes each; and hands the
// market-priced items to the in-app store.
#include "engine/Event.h"
#include "engine/RunServices.h"

// The run's events of the catalogue's definition (a service of the running engine).
struct InventoryEvents {
    // Raised at the end of InventoryInitializer::init(), before it returns.
    engine::Event<> OnFinish;
};

class InventoryInitializer {
public:
    InventoryInitializer() = delete;

    static constexpr engine::ServiceEvent<InventoryEvents, &InventoryEvents::OnFinish> OnFinish{};

    static void init();
    // Installs the platform purchaser, makes the packs its products and starts the store.
    static void initIAP();
};
