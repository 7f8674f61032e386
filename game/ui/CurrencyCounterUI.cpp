/*
 * Moves the shown number from a start to the target with a timed ease-out in Update, which a hold
 * suspends. Write is the one place where the shown number changes, so it and the text stay
 * together.
 */
#include "game/ui/CurrencyCounterUI.h"

#include <algorithm>
#include <cmath>
#include <string>

void CurrencyCounterUI::SetValue(int value) {
    // Setting the same value again must not restart a count in progress.
    if (value == target_) return;
    // A change in mid-count goes on from the number on screen, without a jump.
    from_ = shown_;
    target_ = value;
    elapsed_ = 0;
}

void CurrencyCounterUI::SetValueAtOnce(int value) {
    holdLeft_ = 0;
    target_ = from_ = value;
    elapsed_ = CountSeconds;
    Write(value);
}

// A shorter hold never cuts a longer one.
void CurrencyCounterUI::Hold(float seconds) { holdLeft_ = std::max(holdLeft_, seconds); }

void CurrencyCounterUI::ShowWhileHeld(int value) {
    if (IsHeld()) Write(value);
}

void CurrencyCounterUI::Release() {
    if (!IsHeld()) return;
    holdLeft_ = 0;
    from_ = shown_;
    elapsed_ = 0;
}

void CurrencyCounterUI::Update(float dt) {
    if (holdLeft_ > 0) {
        if ((holdLeft_ -= dt) <= 0) {
            holdLeft_ = 1;  // so that Release lets it go
            Release();
        }
        return;
    }
    if (elapsed_ >= CountSeconds && shown_ == target_) return;
    elapsed_ = std::min(CountSeconds, elapsed_ + dt);
    const float u = elapsed_ / CountSeconds;
    // Fast first, then slowing: from 100 to 200, half the time (u = 0.5) already shows 175.
    const float eased = 1 - (1 - u) * (1 - u);
    Write(u >= 1 ? target_ : from_ + static_cast<int>(std::lround((target_ - from_) * eased)));
}

void CurrencyCounterUI::Write(int value) {
    shown_ = value;
    if (auto* t = Amount.Get()) t->SetText(std::to_string(value));
}

std::optional<platform::Json> CurrencyCounterUI::Field(std::string_view name) const {
    if (name == "value") return platform::Json(target_);
    if (name == "shown") return platform::Json(shown_);
    if (name == "held") return platform::Json(IsHeld());
    return std::nullopt;
}
