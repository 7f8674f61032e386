#pragma once
// Gold won on a result screen seen arriving: a few coins fly along a curve from the prize
// to the header's gold counter, and the counter, held at what it showed before the gain,
// counts up a step as each one lands (the frame plays a coin sound per landing). The
// coins are drawn by this widget itself, over the scenes.
#include <vector>

#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Inspectable.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Picture.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/CurrencyCounterUI.h"

class CoinFlight : public engine::ui::Graphic, public engine::Inspectable {
public:
    static constexpr int MaxCoins = 8;
    static constexpr float FlightSeconds = 0.7f;
    static constexpr float LaunchSpacing = 0.12f;

    CoinFlight() : Graphic({255, 255, 255, 255}, false) {}

    engine::Handle<CurrencyCounterUI> Counter;
    // Where the coins land (the counter's coin).
    engine::Handle<engine::ui::RectTransform> Target;
    engine::ui::Picture CoinPicture;

    // Flies coins from a screen rectangle for what the counter has still to show (its
    // value less what it shows): one coin a unit, at most MaxCoins. Nothing flies, and a
    // held counter is let go, when it shows its value already. A flight still going is
    // landed at once first.
    void Fly(const engine::ui::RectF& from);
    void Fly(const engine::ui::RectTransform& from) { Fly(from.ScreenRect()); }
    bool IsFlying() const { return !coins_.empty(); }
    int Landed() const { return landed_; }

    engine::Event<> OnLanded;    // each coin
    engine::Event<> OnFinished;  // the last one

    void Paint(engine::ui::Painter& painter, const engine::ui::RectF& rect, float alpha) override;
    std::optional<platform::Json> Field(std::string_view name) const override;

protected:
    void Update(float dt) override;
    void OnDisable() override { LandAll(); }

private:
    struct Coin {
        engine::ui::Vec2 start;
        engine::ui::Vec2 bend;  // the curve's control point, relative to the straight line's middle
        float delay;            // seconds until it leaves
        float age = -1;
    };
    void Land();
    void LandAll();
    engine::ui::Vec2 TargetPoint() const;

    std::vector<Coin> coins_;
    int landed_ = 0;
    int total_ = 0;
    int from_ = 0;
    int to_ = 0;
};
