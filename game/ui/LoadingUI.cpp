/*
 * Lights the dots one after another: a phase runs from 0 to 1 and picks the index, so 0.5 with
 * three dots lights index 1.
 */
#include "game/ui/LoadingUI.h"

#include <cmath>

#include "engine/ui/Style.h"

void LoadingUI::Update(float dt) {
    phase_ = std::fmod(phase_ + dt * 1.5f, 1.0f);
    const auto lit = static_cast<std::size_t>(phase_ * static_cast<float>(Dots.size()));
    for (std::size_t i = 0; i < Dots.size(); ++i)
        if (auto* d = Dots[i].Get())
            d->SetColor(engine::ui::WithAlpha(engine::ui::style::kGold, i == lit ? 1.0f : 0.35f));
}
