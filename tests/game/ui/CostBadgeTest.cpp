// The cost badge of a button: a price it follows against the wallet's balance, or the
// free uses left, and the reason it gives when it is what keeps the button off.
#include <vector>

#include "FrameFixture.h"
#include "game/ui/ArabicCount.h"
#include "game/ui/CostBadge.h"
#include "game/ui/Palette.h"
#include "game/ui/Widgets.h"

namespace {

using CostBadgeTest = FrameFixture;

TEST_F(CostBadgeTest, FollowsTheBalanceAgainstItsPriceAndCountsFreeUses) {
    auto& host = Engine().CreateObject("Host");
    auto& button = Widgets::Button(host, "Help", "مساعدة");
    auto& badge = CostBadge::Attach(button);
    std::vector<bool> changes;
    engine::ScopedConnection watch = badge.OnAffordableChanged.Add([&](bool on) { changes.push_back(on); });
    Engine().Step(0);

    // 50 in the wallet.
    badge.ShowPrice(60, gold);
    EXPECT_FALSE(badge.Affordable());
    EXPECT_TRUE(badge.Coin->Owner().ActiveSelf());
    EXPECT_EQ(badge.Amount->Logical(), "60");
    EXPECT_EQ(badge.Background->GetColor(), palette::Cancel);
    EXPECT_EQ(badge.WhyNotAffordable(), "رصيدك لا يكفي، ينقصك " + ArabicCount::Dinars(10));
    gold->Increase(10);
    EXPECT_TRUE(badge.Affordable()) << "follows the balance by itself";
    EXPECT_EQ(badge.Background->GetColor(), palette::Money);
    EXPECT_TRUE(badge.WhyNotAffordable().empty());
    gold->Decrease(1);
    EXPECT_FALSE(badge.Affordable());

    badge.ShowRemaining(2);
    EXPECT_TRUE(badge.Affordable());
    EXPECT_FALSE(badge.Coin->Owner().ActiveSelf()) << "a count has no coin";
    EXPECT_EQ(badge.Amount->Logical(), "2");
    gold->Increase(100);
    badge.ShowRemaining(0);
    EXPECT_FALSE(badge.Affordable()) << "the wallet no longer counts";
    // A new badge shows no uses left, so the short price raised nothing.
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
}

}  // namespace
