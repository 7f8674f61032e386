// The friends list with its cards, the choice of challenge and the leaderboard laid out on
// a phone and in a wide window: every text lies on the screen and inside its card or
// panel, clear of the frame's header and footer, apart from every other text, its lines
// fitting; rectangles come from the automation driver's tree.
#include "FriendsFixture.h"
#include "game/social/FriendsChallangeTypeUI.h"
#include "support/LayoutCheck.h"

namespace {

class SocialSceneFit : public testsupport::AtLayoutSize<FriendsFixture> {
protected:
    std::string Tag() const {
        return ::testing::UnitTest::GetInstance()->current_test_info()->name() + std::to_string(GetParam().w);
    }
};

TEST_P(SocialSceneFit, TheFriendsListAndTheChoiceOfChallenge) {
    SocialLogin();
    // Names long and short, Arabic and Latin.
    const auto a = NewPlayer("fit-a-" + Tag(), "عبد الرحمن بن خالد");
    const auto b = NewPlayer("fit-b-" + Tag(), "Omar");
    MakeFriends(Me(), a);
    MakeFriends(Me(), b);
    Enter(SceneLoader::Friends);
    ASSERT_TRUE(Pump([&] { return Card(a) && Card(b); }));
    Run(1);
    probe->ExpectTextsFit("FriendsScene/", "friends");

    auto* choice = Engine().Scenes().FindComponent<FriendsChallangeTypeUI>(true);
    ASSERT_TRUE(choice);
    choice->Show();
    Run(0.5);
    probe->ExpectTextsFit("FriendsScene/FriendsChallangeType/", "choice of challenge");
}

TEST_P(SocialSceneFit, TheLeaderboard) {
    for (int i = 1; i <= 12; ++i) NewPlayer("fit-board-" + Tag() + std::to_string(i), "لاعب " + std::to_string(i), 900 + i);
    Enter(SceneLoader::LeaderBoard);
    ASSERT_TRUE(Pump([&] { return Find("OrderText") != nullptr; }));
    Run(1);
    probe->ExpectTextsFit("LeaderBoardScene/", "leaderboard");
}

INSTANTIATE_TEST_SUITE_P(Sizes, SocialSceneFit, testsupport::LayoutSizes(), testsupport::SizeName);

}  // namespace
