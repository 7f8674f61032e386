#pragma once
// A currency counter of the header: shows a whole number and, when it changes, counts
// towards the new value for a moment instead of jumping, so a reward is seen arriving.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Inspectable.h"
#include "engine/ui/Text.h"

class CurrencyCounterUI : public engine::Component, public engine::Inspectable {
public:
    static constexpr float CountSeconds = 0.8f;

    engine::Handle<engine::ui::Text> Amount;

    // The value counted to; the text follows it over CountSeconds.
    void SetValue(int value);
    // Straight to the value, without counting (the first value shown).
    void SetValueAtOnce(int value);
    int Value() const { return target_; }
    int Shown() const { return shown_; }

    // Keeps showing what it shows now while the value moves on, for at most `seconds`
    // (gold won is then seen arriving by a coin flight), then counts to the value again.
    void Hold(float seconds);
    bool IsHeld() const { return holdLeft_ > 0; }
    // Shows a number straight away while held (a coin landing).
    void ShowWhileHeld(int value);
    // Ends a hold: counts from what it shows to the value.
    void Release();

    std::optional<platform::Json> Field(std::string_view name) const override;

protected:
    void Update(float dt) override;

private:
    void Write(int value);
    int target_ = 0;
    int shown_ = 0;
    int from_ = 0;
    float elapsed_ = CountSeconds;
    float holdLeft_ = 0;
};
