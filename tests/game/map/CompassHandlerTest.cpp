// The search screen's compass needle on the manual clock: it swings between 60 degrees
// either side of north, and SlowDown brings it to rest pointing north in the given time.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ManualEngine.h"
#include "game/map/CompassHandler.h"
#include "game/ui/Widgets.h"

namespace {

class CompassTest : public ::testing::Test {
protected:
    engine::Engine engine{enginetest::ManualOptions()};
    CompassHandler* compass = nullptr;

    void SetUp() override {
        auto& root = engine.CreateObject("Search");
        Widgets::Layer(root, 0);
        compass = &CompassHandler::Create(root, 200);
        engine.Step(0);
    }
    // Runs seconds of 60 frames a second; returns the widest angles seen.
    std::pair<float, float> Run(double seconds) {
        float low = compass->Angle(), high = compass->Angle();
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            engine.Step(1.0 / 60);
            low = std::min(low, compass->Angle());
            high = std::max(high, compass->Angle());
        }
        return {low, high};
    }
};

TEST_F(CompassTest, SwingsBetweenSixtyDegreesEitherSideWhileSearching) {
    ASSERT_TRUE(compass->Turning()) << "a new needle swings at once";
    Run(3);
    EXPECT_NEAR(compass->Angle(), 30, 0.5) << "10 degrees a second";
    const auto [low, high] = Run(24);
    EXPECT_NEAR(high, 60, 0.5);
    EXPECT_NEAR(low, -60, 0.5);
    EXPECT_TRUE(compass->Needle->GetPicture()) << "the needle is drawn";
}

TEST_F(CompassTest, SlowDownComesToRestPointingNorthInTheGivenTime) {
    // From either side and either direction of travel, including just past the end of a
    // swing before the needle turned back.
    struct Case {
        float angle;
        float direction;
    };
    for (const Case c : {Case{30, 1}, Case{30, -1}, Case{-45, 1}, Case{0, -1}, Case{60.1f, 1}}) {
        SCOPED_TRACE(testing::Message() << "from " << c.angle << " going " << c.direction);
        compass->Rotate();
        compass->SetAngle(c.angle);
        compass->Direction = c.direction;
        compass->SlowDown(2);
        Run(1);
        EXPECT_TRUE(compass->Turning()) << "still slowing after one second";
        Run(1.05);
        EXPECT_FALSE(compass->Turning());
        EXPECT_NEAR(compass->Angle(), 0, 1.5);
        const float rest = compass->Angle();
        Run(2);
        EXPECT_EQ(compass->Angle(), rest) << "at rest it stays";
    }
    // A new search sets it swinging again and calls off a slow-down under way.
    compass->SlowDown(2);
    Run(0.5);
    compass->Rotate();
    Run(3);
    EXPECT_TRUE(compass->Turning());
    EXPECT_NEAR(compass->CurrentSpeed, compass->Speed, 1e-4);
}

}  // namespace
