#pragma once
// The persistent header: the gold and diamond counters, the player's card and the gold
// burst played when gold is gained.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/ParticleBurst.h"
#include "game/ui/CurrencyCounterUI.h"
#include "game/ui/HeaderProfileUI.h"

class HeaderScriptUI : public engine::Component {
public:
    engine::Handle<CurrencyCounterUI> Diamonds;
    engine::Handle<CurrencyCounterUI> Golds;
    engine::Handle<HeaderProfileUI> Profile;
    engine::Handle<engine::ui::ParticleBurst> GoldsParticles2D;

    void Show() { Owner().SetActive(true); }
    void Hide() { Owner().SetActive(false); }
};
