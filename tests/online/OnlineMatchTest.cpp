// The online match on the manual clock: the game in this process against a second phone
// that speaks the backend's room requests, and against the simulated opponent.
#include "online/OnlineFixture.h"

#include "engine/ManualEngine.h"
#include "game/online/AIPlayer.h"
#include "game/online/AIPlayersManager.h"
#include "game/online/EmojisAndMessagesPanelUI.h"
#include "game/online/NetworkManualRPCs.h"
#include "game/online/OnlineDummyPlayers.h"

namespace {

using NetworkHandler::Game;

// The smaller id comes first whichever phone asks, so both friends arrive at the same room without
// exchanging a name. Equal ids are accepted too.
TEST(OnlineRules, FriendsComputeTheSameRoomName) {
    EXPECT_EQ(MultiplayerNetworkManager::FriendRoomName(57, 1203), "r.57_1203");
    EXPECT_EQ(MultiplayerNetworkManager::FriendRoomName(1203, 57), "r.57_1203");
    EXPECT_EQ(MultiplayerNetworkManager::FriendRoomName(8, 8), "r.8_8");
}

// The delay is 7 minus the time since the intro, held at 3.5 or more: after 1 s it is 6, at 3.5 s
// both rules give 3.5, and after 5 s the 2 that remain are raised to 3.5.
TEST(OnlineRules, TheQuizStartsSevenSecondsAfterTheIntroAndNeverSoonerThanThreeAndAHalf) {
    const struct {
        double sinceIntro;
        float delay;
    } cases[] = {{0, 7}, {1, 6}, {3.5, 3.5f}, {5, 3.5f}, {30, 3.5f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(NetworkManualRPCs::StartDelay(c.sinceIntro), c.delay) << c.sinceIntro;
}

TEST(OnlineRules, TheSimulatedOpponentsStrengthFollowsProgressAndRecord) {
    // The engine has to exist before the calls below, since the strength rules read the game
    // settings.
    engine::Engine run(enginetest::ManualOptions());  // its settings are the defaults
    // Strength 30.7 gives a chance of about 52.8 on "E", 30.7 on "M" and 22.1 on "H". The later
    // cases check the limits: progress 150 is capped at 100, and a record of -40 is held at the
    // configured minimum.
    EXPECT_NEAR(AIPlayer::StrengthFor(1, 0), 30.7f, 1e-4);
    EXPECT_NEAR(AIPlayer::ChanceFor(30.7f, "E"), 30.7f * 1.72f, 1e-3);
    EXPECT_NEAR(AIPlayer::ChanceFor(30.7f, "M"), 30.7f, 1e-4);
    EXPECT_NEAR(AIPlayer::ChanceFor(30.7f, "H"), 30.7f * 0.72f, 1e-3);
    EXPECT_FLOAT_EQ(AIPlayer::StrengthFor(150, 0), 100);
    EXPECT_NEAR(AIPlayer::ChanceFor(100, "H"), 72, 1e-3);
    EXPECT_FLOAT_EQ(AIPlayer::StrengthFor(10, -40), GameSettings::Get().MinimumAIStrength);
}

TEST(OnlineRules, RandomNamesAreListedOnesOrNumberedGuests) {
    // The fixed seed makes the draws repeatable, and 400 of them are enough for both kinds of name
    // to turn up.
    engine::Random random(11);
    bool guest = false, listed = false;
    for (int i = 0; i < 400; ++i) {
        const std::string name = AIPlayersManager::GetRandomName(random);
        // The last entry of the list is left out of the draw, so it must not appear in any round.
        EXPECT_NE(name, AIPlayersManager::RandomNames.back());
        if (name.starts_with(AIPlayersManager::GuestPrefix)) {
            guest = true;
            // What follows the prefix is the guest's number, from 350 to 9998 with both ends
            // included.
            const int n = std::stoi(name.substr(AIPlayersManager::GuestPrefix.size()));
            EXPECT_GE(n, 350);
            EXPECT_LE(n, 9998);
        } else {
            listed = true;
        }
    }
    EXPECT_TRUE(guest && listed);
}

// Adds nothing to the fixture; it only gives these tests their suite name.
class OnlineMatch : public OnlineFixture {};

TEST_F(OnlineMatch, TheMasterSendsOneStartAndTheQuestionIdsTheJoinerFetches) {
    Peer& peer = NewPeer(PeerDevice("a"));
    StartMatchAsMaster(peer);
    EXPECT_TRUE(Game::player().isMasterClient);
    Run(3);
    // Calls pile up in the peer across polls, so a second start or id list arriving with either
    // poll would raise the counts below above 1.
    peer.Check();
    peer.Check();
    EXPECT_EQ(peer.Count("start_race"), 1);
    EXPECT_EQ(peer.Count("q_ids"), 1);
    // The ids are those of the master's queue, in its order.
    std::string ids = std::to_string(QuizManager::CurrentQuestion().Id);
    // The open question has already been taken off the queue, so its id goes in front: with 5 open
    // and 8 and 2 queued the list is "5,8,2".
    for (const auto& q : QuizManager::QuestionsQueue()) ids += "," + std::to_string(q.Id);
    EXPECT_EQ(peer.LastIds(), ids);
}

TEST_F(OnlineMatch, AJoinerThatIsNotMasterSendsNoStartAndMirrorsTheMastersQuestions) {
    Peer& peer = NewPeer(PeerDevice("a"));
    // The peer joins first and so becomes master; the game enters a room that already has one.
    ASSERT_FALSE(peer.Join().isError);
    EnterRandom();
    ASSERT_TRUE(Until([&] { return Game::connected() && Network()->Opponent.has_value(); }));
    EXPECT_FALSE(Game::player().isMasterClient);
    // Two seconds together in the room must bring neither a start call from this client nor a
    // started match, because starting is the master's part.
    Run(2);
    peer.Check();
    EXPECT_EQ(peer.Count("start_race"), 0);
    EXPECT_FALSE(Match()->GameHasStarted);

    // The master's start and ids, and both calls a second time as a re-send after a lost
    // reply would bring them: the batch is queued once, the match starts once.
    std::string ids = peer.FetchIds();
    // The nested finds locate the third comma, and the text before it is kept: "4,9,2,7,5" becomes
    // "4,9,2". The two commas asserted next confirm that three ids are left.
    ids = ids.substr(0, ids.find(',', ids.find(',', ids.find(',') + 1) + 1));  // three of them
    ASSERT_EQ(std::count(ids.begin(), ids.end(), ','), 2) << ids;
    peer.Send("start_race");
    peer.Send("q_ids", {ids});
    peer.Send("q_ids", {ids});
    peer.Send("start_race");
    ASSERT_TRUE(QuestionOpen(1, 12));
    std::string shown = std::to_string(QuizManager::CurrentQuestion().Id);
    for (const auto& q : QuizManager::QuestionsQueue()) shown += "," + std::to_string(q.Id);
    EXPECT_EQ(shown, ids) << "the master's questions in the master's order, once";
    // The log lines show that the repeats did arrive and were recognised, which the unchanged
    // queue alone would not prove.
    EXPECT_TRUE(Logged("q_ids already loaded: " + ids));
    EXPECT_TRUE(Logged("start_race: the match has started already"));
    // A second start would show as a change of question within these two seconds.
    Run(2);
    EXPECT_EQ(Quiz()->QuestionOrder, 1);
}

TEST_F(OnlineMatch, TheCountDownFollowsTheStartDelay) {
    Peer& peer = NewPeer(PeerDevice("a"));
    EnterRandom();
    ASSERT_TRUE(Until([] { return Game::connected(); }));
    ASSERT_FALSE(peer.Join().isError);
    ASSERT_TRUE(Until([&] { return Match()->GameHasStarted; }));
    // Read straight after the wait ends, so no frame lies between the start being seen and the
    // time that both later measurements use.
    const double arrived = Engine().Time().time;
    // Works out the expected delay with the same function, from the moment the race intro was
    // shown.
    const float delay = NetworkManualRPCs::StartDelay(arrived - Network()->RaceIntroShowTime);
    EXPECT_GE(delay, 3.5f);
    auto* countdown = Match()->CountDownText.Get();
    ASSERT_TRUE(Until([&] { return countdown->Owner().ActiveSelf(); }));
    // The countdown opens 3 s before the first question, so a delay of 3.5 shows it after 0.5 s.
    // The tolerance of 0.11 allows for two frames of 0.05 s.
    EXPECT_NEAR(Engine().Time().time - arrived, delay - 3, 0.11);
    EXPECT_EQ(countdown->Logical(), "3");
    ASSERT_TRUE(Until([&] { return Quiz()->QuestionOrder == 1; }, 12));
    EXPECT_NEAR(Engine().Time().time - arrived, delay, 0.11);
}

TEST_F(OnlineMatch, ATieAfterTheTenthPlaysOnAndASlowerOpponentIsAwaited) {
    Peer& peer = NewPeer(PeerDevice("a"));
    StartMatchAsMaster(peer);
    EXPECT_EQ(RepeatedNames(), std::vector<std::string>{}) << "the automation finds widgets by name";
    const int gold0 = gold->GetBalance();
    const int wins0 = Wins();
    // Both answer 7 of 10 right; the opponent's tenth comes late.
    for (int q = 1; q <= 10; ++q) {
        ASSERT_TRUE(QuestionOpen(q, 15)) << q;
        const bool right = q <= 7;
        Answer(right);
        if (q == 10) {
            // The peer's tenth status is held back for 4 s. Meanwhile the match has to wait behind
            // the loading display and stay on question 10, since the result isn't known yet.
            Run(4);
            EXPECT_TRUE(Match()->IsWaitingForOpponent());
            EXPECT_TRUE(LoadingShown());
            EXPECT_EQ(Quiz()->QuestionOrder, 10);
        }
        // A status carries running totals, not single answers: question 9 reports 7 right and 2
        // wrong, question 10 reports 7 and 3.
        peer.Status(q, std::min(q, 7), std::max(0, q - 7));
    }
    // Equal counts after ten questions: an eleventh.
    ASSERT_TRUE(QuestionOpen(11, 15));
    EXPECT_FALSE(LoadingShown());
    EXPECT_FALSE(Match()->GameHasEnded);
    Answer(true);
    // The player now has 8 right and the peer still 7, which breaks the tie and ends the match.
    peer.Status(11, 7, 4);
    // The match object may be gone if the scene has changed, so it is tested before use, and the
    // next assertion then reports the scene instead of reading through null.
    ASSERT_TRUE(Until([&] { return !Match() || Match()->GameHasEnded; }, 10));
    ASSERT_TRUE(Match()) << "still in the match scene: " << Scene();
    EXPECT_TRUE(Match()->FinishObject->ActiveSelf());
    EXPECT_EQ(RepeatedNames(), std::vector<std::string>{}) << "result screen";
    // One coin for each of the eight right answers, the eleventh question's included, at factor 1.
    EXPECT_EQ(gold->GetBalance(), gold0 + 8);
    EXPECT_EQ(Wins(), wins0 + 1);
    // The room is left a little after the end.
    ASSERT_TRUE(Until([] { return !Game::connected(); }, 8));
}

// The factor of 2 applies both ways: 8 right answers win 16, while a loss with 7 right has 3 wrong
// and costs 6.
TEST_F(OnlineMatch, TheDoubleChallengePaysAndChargesTwice) {
    const struct {
        int right;
        int opponentRight;
        int goldChange;
        int winsChange;
    } cases[] = {{8, 5, 16, 1}, {7, 9, -6, -1}};
    for (const auto& c : cases) {
        // Each case logs in its peer under a device name of its own, so the two cases play against
        // different players.
        Peer& peer = NewPeer(PeerDevice(c.right == 8 ? "win" : "loss"));
        StartMatchAsMaster(peer, 2);
        // The baselines are read anew for each case, because the second starts with the gold, wins
        // and map node that the first left behind.
        const int gold0 = gold->GetBalance();
        const int wins0 = Wins();
        // Node names are turned into their order number so that the step along the map can be
        // subtracted.
        const int node0 = GameManagerScript::ConvertCastlenNameToOrder(GameManagerScript::CurrentCastleNode()->Name);
        for (int q = 1; q <= 10; ++q) {
            ASSERT_TRUE(QuestionOpen(q, 15)) << q;
            Answer(q <= c.right);
            // The peer gives its right answers first: with 5 of them, question 8 reports 5 right
            // and 3 wrong.
            peer.Status(q, std::min(q, c.opponentRight), std::max(0, q - c.opponentRight));
        }
        ASSERT_TRUE(Until([&] { return !Match() || Match()->GameHasEnded; }, 10));
        EXPECT_EQ(gold->GetBalance() - gold0, c.goldChange);
        EXPECT_EQ(Wins() - wins0, c.winsChange);
        const int node = GameManagerScript::ConvertCastlenNameToOrder(GameManagerScript::CurrentCastleNode()->Name);
        EXPECT_EQ(node - node0, c.winsChange > 0 ? 1 : 0) << "a win against a random player advances the map";
        // The scene is left and the peer leaves its room before the next case, so the next random
        // search can't land in the old one.
        Enter("empty");
        Run(1);
        peer.Leave();
    }
}

TEST_F(OnlineMatch, AnOlderStatusArrivingLateIsIgnored) {
    Peer& peer = NewPeer(PeerDevice("a"));
    StartMatchAsMaster(peer);
    // Called directly instead of through the peer, so the arrival order is certain. The arguments
    // are question order, right and wrong; order 2 after order 3 must change neither the counts
    // nor the card.
    NetworkManualRPCs::p_status(3, 2, 1);
    NetworkManualRPCs::p_status(2, 1, 1);  // the re-sent earlier one
    EXPECT_EQ(Match()->opponentQuestionOrder, 3);
    EXPECT_EQ(Match()->opponentCorrectAnswers, 2);
    EXPECT_EQ(Match()->OpponenetCard->SuccessText->Logical(), "2");
}

TEST_F(OnlineMatch, ClosingSettlesTheMatchAsItStands) {
    // Mid-match: two right answers, the opponent ahead; the loss costs the wrong one.
    Peer& peer = NewPeer(PeerDevice("a"));
    StartMatchAsMaster(peer);
    // The player stands at 0 right and 1 wrong against the peer's 1 right, so leaving during
    // question 2 is a loss that costs one coin.
    Answer(false);
    peer.Status(1, 1, 0);
    ASSERT_TRUE(QuestionOpen(2, 15));
    const int gold0 = gold->GetBalance();
    const int wins0 = Wins();
    // Changing the scene is what settles the match. Gold, record and connection are checked
    // straight afterwards, without running more frames.
    Enter("empty");
    EXPECT_EQ(gold->GetBalance(), gold0 - 1);
    EXPECT_EQ(Wins(), wins0 - 1);
    EXPECT_FALSE(Game::connected()) << "the room is left at once";

    // While searching: an empty match, gold unchanged, one loss more.
    EnterRandom();
    ASSERT_TRUE(Until([] { return Game::connected(); }));
    const int gold1 = gold->GetBalance();
    Enter("empty");
    // No question was answered, so there is no wrong answer to charge, but the record still drops
    // by one for each of the two closings.
    EXPECT_EQ(gold->GetBalance(), gold1);
    EXPECT_EQ(Wins(), wins0 - 2);
    EXPECT_FALSE(Game::connected());
}

TEST_F(OnlineMatch, AnOpponentLeavingMidMatchLetsThePlayerGoOnAlone) {
    Peer& peer = NewPeer(PeerDevice("a"));
    StartMatchAsMaster(peer);
    Answer(true);
    // The peer leaves; the client hears of it at its next check.
    peer.Leave();
    // The notice comes in two steps: first the network manager sets its flag, then the dialog
    // opens.
    ASSERT_TRUE(Until([&] { return Network()->isOpponentDiscconected; }, 5));
    ASSERT_TRUE(Until([] { return DialogsUI::Instance->Confirm->Owner().ActiveSelf(); }, 2));
    EXPECT_NE(Body(Confirm()).find("خرج خصمك"), std::string::npos);
    PressGreen();
    // No status from the peer is needed any more for the next question to open.
    ASSERT_TRUE(QuestionOpen(2, 10));
    // This client entered first and was master from the beginning; the peer's departure must leave
    // that so.
    EXPECT_TRUE(Game::player().isMasterClient);
}

TEST_F(OnlineMatch, NobodyComingBringsTheSimulatedOpponentWhichSendsNothing) {
    EnterRandom();
    ASSERT_TRUE(Until([] { return Game::connected(); }));
    // Stops one second short of the configured wait to show that the simulated opponent doesn't
    // come early; the next wait then crosses the limit.
    Run(GameSettings::Get().WaitTimeToPlayVSAI - 1.0);
    EXPECT_FALSE(Match()->IsPlayingVSAI);
    ASSERT_TRUE(Until([&] { return Match()->IsPlayingVSAI; }, 3));
    // The client leaves the room itself when it gives up the search, and that must not be taken
    // for an opponent who disconnected.
    EXPECT_FALSE(Game::connected());
    EXPECT_FALSE(Network()->isOpponentDiscconected);
    EXPECT_EQ(Network()->DebugTokenText->Logical(), "") << "the left room's token is not shown";
    Run(0.5);  // the opponent's intro card
    EXPECT_EQ(Match()->IntroOpponenetCard->PlayerName->Logical(), Match()->AIPlayer->Player.DisplayName);
    EXPECT_FALSE(OnlineDummyPlayers::Instance->IsSwitching);
    // Warnings gather over the whole test, so only the difference from this count belongs to the
    // match.
    const auto refusedBefore = std::count(warnings.begin(), warnings.end(), "Cannot send RPCs if not connected");
    // A whole match: the simulated opponent answers within each question's time.
    int answered = 0;
    for (int q = 1; q <= 10; ++q) {
        ASSERT_TRUE(QuestionOpen(q, 20)) << q;
        // Waits for the simulated answer before giving the player's own, which shows that it
        // doesn't depend on the player answering first.
        ASSERT_TRUE(Until([&] { return Match()->opponentQuestionOrder == q; }, 20)) << q;
        Answer(q % 2 == 0);
        ++answered;
    }
    // Five right answers may tie with the simulated opponent and lead to an eleventh question, so
    // passing question 10 ends the wait as well.
    ASSERT_TRUE(Until([&] { return !Match() || Match()->GameHasEnded || Quiz()->QuestionOrder > 10; }, 10));
    const auto refused = std::count(warnings.begin(), warnings.end(), "Cannot send RPCs if not connected");
    // At least one refusal is expected for each of the ten answers. The comparison leaves room for
    // other calls refused for the same reason.
    EXPECT_GE(refused - refusedBefore, answered) << "every status stayed on the phone";
    EXPECT_FALSE(Game::connected());
    // The opponent's own tally must have reached the match, although none of it went through a
    // room.
    EXPECT_EQ(Match()->AIPlayer->Correct + Match()->AIPlayer->Wrong, Match()->opponentCorrectAnswers + Match()->opponentWrongAnswers);
}

TEST_F(OnlineMatch, PlayingAgainstTheSimulatedOpponentAgainReportsNoAnswer) {
    EnterRandom();
    // Switches the simulated opponent on directly, which spares the test the search time.
    Match()->AIPlayer->Enable();
    Match()->PlayAgainOnClic();
    // The loading display must last for 6.9 s, and the dialog has to follow within the next 4.2 s,
    // hiding it again.
    Run(6.9);
    EXPECT_TRUE(LoadingShown());
    ASSERT_TRUE(Until([] { return DialogsUI::Instance->Confirm->Owner().ActiveSelf(); }, 4.2));
    EXPECT_FALSE(LoadingShown());
    EXPECT_NE(Body(Confirm()).find("لم يتجاوب خصمك"), std::string::npos);
}

TEST_F(OnlineMatch, AgainstAFriendNobodyComingOffersAnotherTry) {
    Tovaro::BaaS::player opponent;
    opponent.BaseId = "1203";
    opponent.DisplayName = "سمير";
    // Mode and friend are set before the scene is entered, because the status text names the
    // friend as soon as the scene stands.
    Session().onlineMode = OnlineMode::VSFriend;
    Session().OpponentFriend = opponent;
    Enter(SceneLoader::OnlineChallange);
    ASSERT_TRUE(Match());
    EXPECT_EQ(Match()->StatusText->Logical(), "بانتظار انضمام سمير");
    ASSERT_TRUE(Until([] { return Game::connected(); }));
    // The friend's id is text in the profile and a number here; the room name comes from both ids,
    // so the friend's phone would find the same room.
    EXPECT_EQ(Game::room()->Name, MultiplayerNetworkManager::FriendRoomName(Game::player().BaseId, 1203));
    ASSERT_TRUE(Until([] { return DialogsUI::Instance->Confirm->Owner().ActiveSelf(); }, 15));
    EXPECT_NE(Body(Confirm()).find("لا يمكن إجراء هذا التحدي"), std::string::npos);
    // Against a friend the search ends in a dialog, not in a simulated match, and the room is
    // left.
    EXPECT_FALSE(Match()->IsPlayingVSAI);
    EXPECT_FALSE(Game::connected());
}

TEST_F(OnlineMatch, TheDecoysRotateWithoutTheLastOne) {
    EnterRandom();
    auto* rotation = OnlineDummyPlayers::Instance.Get();
    ASSERT_TRUE(rotation && rotation->DummyPlayers.size() >= 3);
    EXPECT_EQ(RepeatedNames(), std::vector<std::string>{}) << "search screen";
    std::set<std::string> shown;
    // Forty samples 0.3 s apart cover 12 s of the search. The set keeps each name once, so its
    // size tells how many different decoys were seen.
    for (int i = 0; i < 40; ++i) {
        Run(0.3);
        shown.insert(Match()->IntroOpponenetCard->PlayerName->Logical());
    }
    EXPECT_EQ(shown.count(rotation->DummyPlayers.back()->Name), 0u);
    EXPECT_GE(shown.size(), 3u);
    rotation->Play();  // running already: no second rotation
    EXPECT_TRUE(rotation->IsSwitching);
}

}  // namespace

namespace {

TEST_F(OnlineMatch, TheBackKeyAsksFirstAndLeavingForTheMapSettles) {
    Peer& peer = NewPeer(PeerDevice("a"));
    StartMatchAsMaster(peer);
    const int wins0 = Wins();
    Back();
    ASSERT_TRUE(DialogsUI::Instance->Confirm->Owner().ActiveSelf());
    EXPECT_EQ(Body(Confirm()), "هل أنت متأكد؟ سيتم إنهاء السباق");
    EXPECT_EQ(Scene(), SceneLoader::OnlineChallange) << "nothing happens before the answer";
    PressGreen();
    // The scene change needs a few frames after the answer; 0.2 s gives it four.
    Run(0.2);
    ASSERT_FALSE(entered.empty());
    EXPECT_EQ(entered.back(), SceneLoader::Map);
    // Leaving through the dialog costs one win, just as closing the scene does.
    EXPECT_EQ(Wins(), wins0 - 1) << "leaving mid-match settles it";
    EXPECT_FALSE(Game::connected());
}

}  // namespace

namespace {

TEST_F(OnlineMatch, EmojisAndMessagesTravelBothWays) {
    Peer& peer = NewPeer(PeerDevice("a"));
    StartMatchAsMaster(peer);
    auto* panel = EmojisAndMessagesPanelUI::Instance();
    ASSERT_TRUE(panel);
    peer.Send("emo_icon", {std::string("Wink")});
    ASSERT_TRUE(Until([&] { return panel->OpponentCloudImage->IsShown(); }, 4));
    // An emoji from the peer belongs in the opponent's cloud only, so the player's own must stay
    // hidden.
    EXPECT_FALSE(panel->MyCloudImage->IsShown());

    // The true marks emoji and message as the player's own: they appear in the player's cloud and
    // are sent to the peer.
    panel->ShowCloudForEmoji(std::string_view("Laugh"), true);
    panel->ShowCloudForMessage(std::string_view("GoodGame"), true);
    EXPECT_TRUE(panel->MyCloudImage->IsShown());
    // Gives the client a second to send both calls before the peer polls for them.
    Run(1);
    peer.Check();
    // Finds the first call of that name and returns its first argument. An empty string means none
    // came, and the comparison then fails.
    const auto named = [&](const std::string& m) {
        for (const auto& call : peer.received)
            if (call.value("m", "") == m) return call["psv"][0].get<std::string>();
        return std::string();
    };
    EXPECT_EQ(named("emo_icon"), "Laugh");
    EXPECT_EQ(named("emo_message"), "GoodGame");
}

}  // namespace
