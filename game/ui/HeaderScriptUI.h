#pragma once
// The persistent header: the gold and diamond counters, the player's card, the gold
// burst played when gold is gained and the coins that fly in from a result screen.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/ParticleBurst.h"
#include "game/ui/CoinFlight.h"
#include "game/ui/CurrencyCounterUI.h"
#include "game/ui/HeaderProfileUI.h"

class HeaderScriptUI : public engine::Component {
public:
    engine::Handle<CurrencyCounterUI> Diamonds;
    engine::Handle<CurrencyCounterUI> Golds;
    engine::Handle<HeaderProfileUI> Profile;
    engine::Handle<engine::ui::ParticleBurst> GoldsParticles2D;
    engine::Handle<CoinFlight> Flight;

    void Show() { Owner().SetActive(true); }
    void Hide() { Owner().SetActive(false); }
};
