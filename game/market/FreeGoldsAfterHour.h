#pragma once
// The hourly top-up of the main scene: an hour after the gold balance first fell to 9 or
// below, a tap raises it back to 10. Until then a countdown shows the time left; time
// spent in the background is caught up at the countdown's next step.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Task.h"
#include "engine/ui/Text.h"

namespace Tovaro::Store {
class InventoryItem;
class VirtualCurrency;
}

class FreeGoldsAfterHour : public engine::Component {
public:
    // The widget of the running scene, or null without one.
    static FreeGoldsAfterHour* Instance();

    static constexpr int64_t WaitSeconds = 3600;
    // The balance the gift tops up to.
    static constexpr int32_t GiftBalance = 10;

    engine::Handle<engine::ui::Text> CounterText;
    engine::Handle<engine::GameObject> CounterIcon;
    engine::Handle<engine::GameObject> TakeGiftIcon;
    Tovaro::Store::VirtualCurrency* GoldsCurrency = nullptr;
    float PausedTime = 0;
    float PauseStartTime = 0;
    bool IsPaused = false;

    void TakeGift();
    engine::Task<> ShowCounter(int64_t remainingTime);
    void OnApplicationFocus(bool hasFocus);
    // Hides the whole widget (the main scene does once gold is above 9).
    void Hide();

    // "60:00" for 3600 seconds, "01:05" for 65.
    static std::string FormatRemaining(int64_t seconds);

protected:
    void Awake() override;
    void Start() override;

private:
    // Seconds left of the hour from the stored stamp; none stored gives 0.
    int64_t Remaining() const;
    Tovaro::Store::InventoryItem* Golds() const;
    engine::TaskHandle counter_;
    engine::ScopedConnection focus_;
    engine::ScopedConnection gift_;
};
