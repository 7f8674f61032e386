/*
 * Turns the gap between what the counter shows and its value into coins that leave one after
 * another, each moving the held counter on by a share of the gain. Fly sets up the coins and the
 * hold, Update ages the coins and lands those that arrived, and Paint works out each position
 * afresh from the coin's age. The counter must already have its new value when Fly is called, or
 * there is no gap to fly.
 */
#include "game/ui/CoinFlight.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace ui = engine::ui;

void CoinFlight::Fly(const ui::RectF& from) {
    // Finishing the old flight first steps the held counter to that flight's end, so its gain is
    // not flown a second time.
    LandAll();
    auto* counter = Counter.Get();
    if (!counter) return;
    from_ = counter->Shown();
    to_ = counter->Value();
    if (to_ <= from_) {
        counter->Release();
        return;
    }
    total_ = std::min(MaxCoins, to_ - from_);
    landed_ = 0;
    // The hold must outlast the flight: of eight coins the last lands after about 7 * 0.12 + 0.7 =
    // 1.54 s, and the hold is 2.66 s.
    counter->Hold(static_cast<float>(total_) * LaunchSpacing + FlightSeconds + 1);
    auto& rng = GetEngine().Rng();
    const ui::Vec2 c = from.Center();
    for (int i = 0; i < total_; ++i) {
        // Out of the prize from a little apart, each on a curve of its own, up and over.
        const ui::Vec2 start{c.x + rng.Range(-from.w, from.w) * 0.3f, c.y + rng.Range(-from.h, from.h) * 0.3f};
        const ui::Vec2 bend{rng.Range(-90.0f, 90.0f), rng.Range(-60.0f, 20.0f)};
        coins_.push_back({start, bend, static_cast<float>(i) * LaunchSpacing});
    }
}

void CoinFlight::Update(float dt) {
    if (coins_.empty()) return;
    int arrived = 0;
    for (auto& coin : coins_) {
        if (coin.age < 0) {
            coin.delay -= dt;
            // The time past the launch moment becomes the coin's age: 0.01 s left and a 0.03 s
            // frame give an age of 0.02.
            if (coin.delay <= 0) coin.age = -coin.delay;
        } else {
            coin.age += dt;
        }
        if (coin.age >= FlightSeconds) ++arrived;
    }
    // Arrived coins are removed before Land raises its events, so a handler of OnFinished already
    // finds IsFlying false.
    std::erase_if(coins_, [](const Coin& coin) { return coin.age >= FlightSeconds; });
    for (int i = 0; i < arrived; ++i) Land();
}

void CoinFlight::Land() {
    ++landed_;
    auto* counter = Counter.Get();
    // Integer steps: a gain of 50 over 8 coins shows 6, 12, 18, 25 and so on above the start, and
    // exactly 50 at the last.
    if (counter) counter->ShowWhileHeld(from_ + (to_ - from_) * landed_ / total_);
    OnLanded();
    if (landed_ < total_) return;
    // The last step counts to the value, which may have moved on meanwhile.
    if (counter) counter->Release();
    OnFinished();
}

void CoinFlight::LandAll() {
    // Coins still waiting to leave count too, so each one raises OnLanded and the last raises
    // OnFinished.
    const auto left = static_cast<int>(coins_.size());
    coins_.clear();
    for (int i = 0; i < left; ++i) Land();
}

ui::Vec2 CoinFlight::TargetPoint() const {
    if (const auto* target = Target.Get()) return target->ScreenRect().Center();
    return {};
}

void CoinFlight::Paint(ui::Painter& painter, const ui::RectF&, float alpha) {
    if (coins_.empty() || !CoinPicture) return;
    const ui::Vec2 end = TargetPoint();
    const float size = Target ? Target->ScreenRect().h : 40;
    for (const auto& coin : coins_) {
        if (coin.age < 0) continue;
        const float u = std::clamp(coin.age / FlightSeconds, 0.0f, 1.0f);
        const float t = u * u * (3 - 2 * u);  // slow off, fast across, slow in
        // Control point of a quadratic Bezier curve; at t = 0.5 the coin is off the straight
        // line's middle by half its bend.
        const ui::Vec2 mid{(coin.start.x + end.x) / 2 + coin.bend.x, (coin.start.y + end.y) / 2 + coin.bend.y};
        const float a = 1 - t, b = t;
        const ui::Vec2 p{a * a * coin.start.x + 2 * a * b * mid.x + b * b * end.x,
                         a * a * coin.start.y + 2 * a * b * mid.y + b * b * end.y};
        // Bigger as it leaves, the counter's size as it lands.
        const float s = size * (1.4f - 0.4f * t);
        painter.DrawPicture(CoinPicture, {p.x - s / 2, p.y - s / 2, s, s}, ui::WithAlpha(EffectiveColor(), alpha));
    }
}

std::optional<platform::Json> CoinFlight::Field(std::string_view name) const {
    // The other two figures keep the last flight's numbers until a new flight starts.
    if (name == "flying") return platform::Json(static_cast<int>(coins_.size()));
    if (name == "landed") return platform::Json(landed_);
    if (name == "coins") return platform::Json(total_);
    return std::nullopt;
}
