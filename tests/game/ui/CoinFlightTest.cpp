// Gold won on a result screen flying to the header's counter: the counter holds what it
// showed, counts up a step per landing coin and ends on the balance; a hold nothing
// follows lets go by itself.
#include <vector>

#include "FrameFixture.h"
#include "game/ui/CoinFlight.h"

namespace {

using CoinFlightTest = FrameFixture;

TEST_F(CoinFlightTest, CoinsLandOneStepEachOnAHeldCounterAndAnUnfollowedHoldLetsGo) {
    auto& header = Header();
    auto& counter = *header.Golds;
    auto& flight = *header.Flight;
    auto& prize = Engine().CreateObject("Prize");
    prize.AddComponent<engine::ui::RectTransform>().Place({0.5f, 0.5f}, {120, 60});
    Engine().Step(0);

    PermanentObjects::HoldGold(3);
    gold->Increase(20);
    Engine().RunFor(0.5, 0.05);
    EXPECT_EQ(counter.Shown(), 50) << "held at what it showed";
    EXPECT_EQ(header.GoldsParticles2D->Emitted(), 0) << "the flight shows the gain, not the burst";

    int landings = 0;
    engine::ScopedConnection landed = flight.OnLanded.Add([&] { ++landings; });
    PermanentObjects::FlyGold(*prize.GetComponent<engine::ui::RectTransform>());
    EXPECT_TRUE(flight.IsFlying());
    std::vector<int> shown;
    for (int frame = 0; frame < 60 && flight.IsFlying(); ++frame) {
        Engine().Step(0.05);
        if (shown.empty() || shown.back() != counter.Shown()) shown.push_back(counter.Shown());
    }
    EXPECT_FALSE(flight.IsFlying());
    EXPECT_EQ(landings, CoinFlight::MaxCoins) << "at most eight coins for twenty";
    EXPECT_EQ(shown.back(), 70);
    EXPECT_GE(shown.size(), 4u) << "counted up as they landed, not at once";
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]);
    EXPECT_FALSE(counter.IsHeld());

    // A gain of three flies three coins.
    PermanentObjects::HoldGold(3);
    gold->Increase(3);
    PermanentObjects::FlyGold(*prize.GetComponent<engine::ui::RectTransform>());
    Engine().RunFor(2, 0.05);
    EXPECT_EQ(landings, CoinFlight::MaxCoins + 3);
    EXPECT_EQ(counter.Shown(), 73);

    // Held, then nothing flies (the player left the result screen): it counts by itself.
    PermanentObjects::HoldGold(1);
    gold->Increase(5);
    Engine().RunFor(2.5, 0.05);
    EXPECT_FALSE(counter.IsHeld());
    EXPECT_EQ(counter.Shown(), 78);
    PermanentObjects::FlyGold(*prize.GetComponent<engine::ui::RectTransform>());
    EXPECT_FALSE(flight.IsFlying()) << "nothing left to show";
}

}  // namespace
