// The friends scene against the reference backend: the list and its refresh, the state
// wording, challenges with every answer, alerts, and the errors the player is told about.
#include "FriendsFixture.h"

#include "engine/ui/Button.h"
#include "game/shell/GameSession.h"
#include "game/ui/DisplayText.h"

namespace {

using Tovaro::BaaS::Error;

// The tests play one player's phone against the backend: the scene runs in the engine and sends
// real requests, while friends act through the backend's handler at once, without the engine
// stepping. The usual order is SocialLogin, then Friend, then Open, because the scene turns away a
// player without a social login and a friend made beforehand is already in the first list. Where a
// reply is hard to provoke, the test builds the result itself and passes it to the scene's or the
// card's own callback. Waits are pumped until a condition holds, so the checks do not depend on
// how fast the backend answers.
class FriendsSceneTest : public FriendsFixture {
protected:
    // The running test's name goes into the device ids made by Friend, so two tests may both use a
    // tag such as "mona" without sharing an account at the backend.
    std::string Test() const { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }
    // Me() is read at the moment of the call, so the player under test must already hold the
    // session that the scene will use. The new player accepts within the same call, so the
    // friendship stands when this returns.
    OtherPlayer Friend(const std::string& tag, const std::string& name) {
        auto p = NewPlayer("friends-" + Test() + "-" + tag, name);
        MakeFriends(Me(), p);
        return p;
    }
    // The scene check shows that the player was not sent home again. A failed assertion here
    // leaves this helper but not the test that called it.
    void Open() {
        Enter(SceneLoader::Friends);
        ASSERT_EQ(Scene(), SceneLoader::Friends);
    }
    std::string CardText(const OtherPlayer& p, std::string_view child) {
        auto* card = Card(p);
        auto* o = card ? card->Owner().Find(std::string("Card/") + std::string(child)) : nullptr;
        auto* text = o ? o->GetComponent<engine::ui::Text>() : nullptr;
        return text ? text->Logical() : "<none>";
    }
    // A card outside the list's refresh, drawn by the test.
    FriendUIScript& ProbeCard() {
        // Without friends the list object is not on show, so it is switched on before the probe is
        // hung under it.
        Friends().FriendsListObject->SetActive(true);
        auto& card = Friends().FriendCardTemplate(Friends().FriendsListObject->CreateChild("Probe"));
        // A step of zero lets the new card go through a frame without moving the game clock, so
        // the scene's timers stay where they were.
        Engine().Step(0);
        return card;
    }
    // The status the friend would see if they asked now.
    std::string StatusAt(const OtherPlayer& asker, const OtherPlayer& other) {
        // A reply without a status reads as "<error>". Waiting for "pending" therefore goes on
        // until the challenge has really reached the backend.
        return As(asker, "player/challenge/status.php", {{"PlayerId", other.id}}).value("Status", "<error>");
    }
};

TEST_F(FriendsSceneTest, WithoutASocialLoginThePlayerIsSentHome) {
    Tovaro::Social::testing::LogLines info(platform::LogLevel::Info);
    Enter(SceneLoader::Friends);
    // No game time is needed for the way home: a step of zero is enough.
    Engine().Step(0);
    EXPECT_TRUE(info.Has("Not logged in to facebook, go to main scene"));
    EXPECT_EQ(Scene(), SceneLoader::Main);
}

TEST_F(FriendsSceneTest, TheListShowsEachFriendOnceAndRefreshesEveryFifteenSeconds) {
    SocialLogin();
    const auto mona = Friend("mona", "منى");
    Open();
    EXPECT_TRUE(Find("FetchingFriendsObject"));
    // The card is waited for first, because the fetching line may go only when the list has come.
    ASSERT_TRUE(Pump([&] { return Card(mona) != nullptr; }));
    EXPECT_FALSE(Find("FetchingFriendsObject"));
    EXPECT_FALSE(Find("NoFriendsFoundObject"));
    EXPECT_EQ(CardText(mona, "Fullname"), "منى");
    EXPECT_EQ(CardText(mona, "StatusText"), "متاح");
    EXPECT_TRUE(Card(mona)->ChallangeButton->IsInteractable());

    // A friend made meanwhile appears at the next refresh, under the first card; the
    // first is redrawn in place, not added again.
    const auto samar = Friend("samar", "سمر");
    // 14 s are 140 frames of 0.1 s, one second short of the refresh. Run lets each reply in before
    // the clock moves on, so a slow answer cannot shift this boundary.
    Run(14);
    EXPECT_EQ(Card(samar), nullptr) << "not before 15 s";
    ASSERT_TRUE(Pump([&] { return Card(samar) != nullptr; }, 400, 0.1));
    // Two children prove that the refresh reused Mona's card; adding it again would make three.
    EXPECT_EQ(Friends().FriendsListObject->ChildCount(), 2u);
    const float first = Card(mona)->Owner().GetComponent<engine::ui::RectTransform>()->AnchoredPosition().y;
    const float second = Card(samar)->Owner().GetComponent<engine::ui::RectTransform>()->AnchoredPosition().y;
    // Lower on the screen means a smaller y, so the second card sits one card height below the
    // first.
    EXPECT_EQ(second, first - Friends().CardHeight);
    // The list's height follows the number of cards: two cards, two card heights.
    EXPECT_EQ(Friends().FriendsListObject->GetComponent<engine::ui::RectTransform>()->SizeDelta().y,
              2 * Friends().CardHeight);
}

TEST_F(FriendsSceneTest, NoFriendsShowsTheEmptyNote) {
    SocialLogin();
    Open();
    // The empty note appears only after a reply, so reaching it also means that the first request
    // is over.
    ASSERT_TRUE(Pump([&] { return Find("NoFriendsFoundObject") != nullptr; }));
    EXPECT_FALSE(Find("FetchingFriendsObject"));
    EXPECT_FALSE(Find("FriendsListObject"));
}

TEST_F(FriendsSceneTest, ACardSaysWhetherTheFriendCanPlayOrWhenTheyWereLastSeen) {
    SocialLogin();
    Open();
    // The first list is let in before the probe is made, so that its arrival does not change what
    // the list shows in the middle of the table.
    ASSERT_TRUE(Pump([&] { return Find("NoFriendsFoundObject") != nullptr; }));
    auto& card = ProbeCard();
    struct Case {
        bool online, available;
        int minutes;
        const char* status;
        bool canChallenge;
    };
    // The minutes are split into days, hours and minutes, and parts that are zero are left out:
    // 135 is 2 hours 15 minutes, and 1500 is 1440 + 60, so 1 day 1 hour. Zero minutes leaves the
    // bare prefix. The button is off just for a friend who is online but busy; an offline one
    // keeps it, since pressing it leads to the offer of an alert.
    const Case cases[] = {
        {true, true, 0, "متاح", true},
        {true, false, 0, "مشغول", false},
        {false, false, 0, "آخر ظهور: ", true},
        {false, false, 60, "آخر ظهور: 1 ساعة ", true},
        {false, false, 135, "آخر ظهور: 2 ساعة 15 دقيقة", true},
        {false, false, 1500, "آخر ظهور: 1 يوم 1 ساعة", true},
    };
    for (const auto& c : cases) {
        Tovaro::BaaS::Friend f;
        f.Id = "77";
        f.DisplayName = "Omar";
        f.isOnline = c.online;
        f.isAvailable = c.available;
        f.lastActiveSince = c.minutes;
        card.Draw(f, false);
        EXPECT_EQ(card.StatusText->Logical(), c.status) << c.minutes;
        EXPECT_EQ(card.ChallangeButton->IsInteractable(), c.canChallenge) << c.status;
        // The offline colour depends on being online alone, so a busy friend must not have it.
        EXPECT_EQ(card.StatusImage->GetColor() == Friends().OfflineSprite, !c.online) << c.status;
    }
    // The backend's id is text and the card keeps it as a number, which is also how Card() looks a
    // friend up.
    EXPECT_EQ(card.Id, 77);
}

TEST_F(FriendsSceneTest, AFirstListTriedAgainSaysSoOnItsLine) {
    SocialLogin();
    Open();
    // This has to hold before the failure is passed in, because the retry wording belongs to the
    // wait for a first list.
    ASSERT_TRUE(Find("FetchingFriendsObject")) << "the first list is awaited";
    Tovaro::BaaS::GetFriendsResult failed;
    failed.isError = true;
    failed.Error = Error::InternetConnection;
    // The failure goes straight to the scene's callback, so no connection has to be broken and the
    // next real request can succeed.
    Friends().onGotFriends(failed);
    EXPECT_EQ(Find("FetchingFriendsObject")->GetComponent<engine::ui::Text>()->Logical(),
              PermanentObjects::RetryingCaption);
    // The list asked again 5 s later comes, and the line goes with the wait.
    ASSERT_TRUE(Pump([&] { return Find("NoFriendsFoundObject") != nullptr; }, 400, 0.05));
    EXPECT_FALSE(Find("FetchingFriendsObject"));
}

TEST_F(FriendsSceneTest, ListErrorsAreRetriedThenThePlayerIsAsked) {
    SocialLogin();
    Open();
    ASSERT_TRUE(Pump([&] { return Find("NoFriendsFoundObject") != nullptr; }));
    // dialogAt is the number of the failure in a row that opens the dialog; those before it are
    // retried without a word to the player.
    struct Case {
        Error error;
        int dialogAt;
        const char* title;
    };
    for (const Case& c : {Case{Error::ServiceNotAvailable, 3, "خلل"}, Case{Error::InternetConnection, 5, "فشل في الاتصال"},
                          Case{Error::Unkonw, 5, "خلل"}}) {
        // Each case must count from zero. A fresh request that succeeds resets the trials, and the
        // wait also makes sure that the previous dialog has gone.
        Friends().retryGetFriends();
        ASSERT_TRUE(Pump([&] { return Friends().GetFriendsTrials == 0 && !Confirm().IsShown(); }));
        Tovaro::BaaS::GetFriendsResult failed;
        failed.isError = true;
        failed.Error = c.error;
        // For dialogAt 3 this passes in failures 1 and 2, which must stay silent; the call after
        // the loop is the third and opens the dialog.
        for (int i = 1; i < c.dialogAt; ++i) Friends().onGotFriends(failed);
        EXPECT_FALSE(Confirm().IsShown()) << Tovaro::BaaS::ErrorName(c.error);
        Friends().onGotFriends(failed);
        ASSERT_TRUE(Confirm().IsShown()) << Tovaro::BaaS::ErrorName(c.error);
        EXPECT_EQ(Title(Confirm()), c.title);
        EXPECT_EQ(Confirm().GreenButtonText, "أعد المحاولة");
        EXPECT_EQ(Confirm().RedButtonText, "العودة");
        PressGreen();  // a new request, trials from 0
        EXPECT_EQ(Friends().GetFriendsTrials, 0);
    }
    // Setting the count to the limit by hand makes the next failure open the dialog at once, this
    // time to try the way back.
    Friends().GetFriendsTrials = 5;
    Tovaro::BaaS::GetFriendsResult failed;
    failed.isError = true;
    Friends().onGotFriends(failed);
    PressRed();
    Engine().Step(0);
    EXPECT_EQ(Scene(), SceneLoader::Main);
}

TEST_F(FriendsSceneTest, ADoubleChallengePendingThriceThenAcceptedEntersTheMatch) {
    SocialLogin();
    const auto huda = Friend("huda", "هدى");
    Open();
    ASSERT_TRUE(Pump([&] { return Card(huda) != nullptr; }));
    Press("ChallangeButton");
    ASSERT_TRUE(Find("FriendsChallangeType"));
    // The prize factor is checked right after the press, before any engine step, which is what
    // shows that it does not wait for the reply.
    Press("DoubleChallange");
    EXPECT_FALSE(Find("FriendsChallangeType"));
    EXPECT_EQ(GameSession::Of(Engine()).PrizeMultiplyFactor, 2) << "set before the request goes";
    EXPECT_TRUE(Veiled());
    // The friend can see the challenge only once the request has arrived, so the backend is asked
    // until it says so.
    ASSERT_TRUE(Pump([&] { return StatusAt(Me(), huda) == "pending"; }, 200, 0.05));

    // The friend sees a double challenge from us.
    auto seen = As(huda, "player/challenge/check_for_challenge.php");
    EXPECT_EQ(seen["Player"].value("Id", ""), Me().id);
    EXPECT_TRUE(seen.value("IsDouble", false));

    // Answered "pending" three times, five seconds apart; accepted before the fourth.
    Tovaro::Social::testing::LogLines info(platform::LogLevel::Info);
    // The scene logs the status it gets, so lines ending in "pending" count its polls. The
    // recorder starts after the challenge was sent and sees the polls from the first one on.
    auto pendings = [&] {
        return std::count_if(info.lines.begin(), info.lines.end(), [](const std::string& l) { return l.ends_with("pending"); });
    };
    const double sent = Engine().Time().time;
    // One frame at a time, so the loop stops right at the third poll. Three polls take about 15 s;
    // 300 frames give 30 s before the count check fails.
    for (int i = 0; i < 300 && pendings() < 3; ++i) Run(0.1);
    ASSERT_EQ(pendings(), 3);
    EXPECT_TRUE(entered.empty());
    EXPECT_TRUE(Veiled());
    // The friend accepts between the third and the fourth poll, so the scene cannot learn of it
    // before the fourth.
    As(huda, "player/challenge/response.php", {{"PlayerId", Me().id}, {"Type", "accept"}});
    for (int i = 0; i < 100 && entered.empty(); ++i) Run(0.1);
    ASSERT_EQ(entered, std::vector<std::string>{std::string(SceneLoader::OnlineChallange)});
    // The fourth question goes 20 s after the challenge (frames of 0.1 s add a little).
    EXPECT_GE(Engine().Time().time - sent, 20);
    // Four polls five seconds apart make 20 s. The upper bound stays well below 25 s, where a
    // fifth poll would fall.
    EXPECT_LT(Engine().Time().time - sent, 21.5);
    EXPECT_TRUE(info.Has("accepted"));
    EXPECT_TRUE(GameManagerScript::IsOnlineModeVSFriend());
    EXPECT_EQ(GameSession::Of(Engine()).OpponentFriend->Id, huda.id);
    EXPECT_FALSE(Veiled());
}

TEST_F(FriendsSceneTest, ARejectionIsWordedAndMayBeSentAgainAsTheSameType) {
    SocialLogin();
    const auto nour = Friend("nour", "نور");
    Open();
    ASSERT_TRUE(Pump([&] { return Card(nour) != nullptr; }));
    Press("ChallangeButton");
    Press("NormalChallange");
    EXPECT_EQ(GameSession::Of(Engine()).PrizeMultiplyFactor, 1);
    // The challenge must exist at the backend before the friend can reject it.
    ASSERT_TRUE(Pump([&] { return StatusAt(Me(), nour) == "pending"; }, 200, 0.05));
    As(nour, "player/challenge/response.php", {{"PlayerId", Me().id}, {"Type", "reject"}});
    ASSERT_TRUE(Pump([&] { return Confirm().IsShown(); }, 200, 0.1));
    EXPECT_EQ(Body(Confirm()), DisplayText::SplitIntoLines("تم رفض طلب التحدي هذه المرة, يمكنك المحاولة مرةً أخرى", 25));
    EXPECT_EQ(Confirm().GreenButtonText, "مرةً أخرى");
    EXPECT_EQ(Confirm().RedButtonText, "إلغاء");
    EXPECT_FALSE(Veiled());
    // No type panel comes up this time: the card sends the type chosen before, which the friend's
    // check below confirms.
    PressGreen();  // the same type again, straight away
    EXPECT_TRUE(Veiled());
    ASSERT_TRUE(Pump([&] { return StatusAt(Me(), nour) == "pending"; }, 200, 0.05));
    // The default is true, so a reply without the field fails as well.
    EXPECT_FALSE(As(nour, "player/challenge/check_for_challenge.php").value("IsDouble", true));

    // A poll that lost the line: the veil says the status is asked again, and the next
    // answer (pending, 5 s later) puts its usual line back.
    const auto& note = *PermanentObjects::Instance->LoadingNote;
    // A lost reply, made by hand, must not end the wait: the veil stays and only its line changes
    // until a real poll answers.
    Tovaro::BaaS::GetPlayerChallengeStatusResult lost;
    lost.isError = true;
    lost.Error = Error::InternetConnection;
    Card(nour)->OnChallengeResponseResult(lost);
    EXPECT_TRUE(Veiled());
    EXPECT_EQ(note.Logical(), PermanentObjects::RetryingCaption);
    ASSERT_TRUE(Pump([&] { return note.Logical() == PermanentObjects::LoadingCaption; }, 200, 0.1));
    EXPECT_TRUE(Veiled()) << "still waiting for the answer";
}

TEST_F(FriendsSceneTest, EveryOtherAnswerEndsOrContinuesTheWaitAsItShould) {
    SocialLogin();
    Open();
    ASSERT_TRUE(Pump([&] { return Find("NoFriendsFoundObject") != nullptr; }));
    auto& card = ProbeCard();
    const std::string noAnswer = DisplayText::SplitIntoLines("لم يتجاوب صديقك مع طلب التحدي, يمكنك المحاولة مرةً أخرى", 25);
    struct Case {
        const char* status;
        Error error;
        bool keepsPolling;
        bool noAnswerDialog;
    };
    // "expired" and a request the backend does not know both end the wait with the no-answer
    // dialog. A lost connection says nothing about the friend, so polling goes on. An unknown
    // status ends the wait without a dialog.
    const Case cases[] = {
        {"expired", Error::Unkonw, false, true},
        {"", Error::InternetConnection, true, false},
        {"", Error::RequestNotFound, false, true},
        {"something", Error::Unkonw, false, false},
    };
    for (const auto& c : cases) {
        // A dialog left from the case before would otherwise count as this one's answer.
        DialogsUI::Instance->HideAll();
        Tovaro::BaaS::GetPlayerChallengeStatusResult r;
        r.Status = c.status;
        // In this table Unkonw stands for "no error", so just the rows with another error are
        // passed in as failures.
        r.isError = c.error != Error::Unkonw;
        r.Error = c.error;
        card.OnChallengeResponseResult(r);
        auto noAnswerShown = [&] { return Confirm().IsShown() && Body(Confirm()) == noAnswer; };
        EXPECT_EQ(noAnswerShown(), c.noAnswerDialog) << c.status << " " << Tovaro::BaaS::ErrorName(c.error);
        DialogsUI::Instance->HideAll();
        // A poll goes out 5 s later only while waiting goes on; for this card (no such
        // challenge at the backend) its refusal ends the wait with the no-answer text.
        Run(5.5);
        // The dialog was hidden above, so seeing it now means that a poll went out and was
        // refused. Half a second beyond the 5 s leaves room for that.
        EXPECT_EQ(noAnswerShown(), c.keepsPolling) << c.status << " " << Tovaro::BaaS::ErrorName(c.error);
    }
}

TEST_F(FriendsSceneTest, AnOutdatedGameOnEitherSideIsWorded) {
    SocialLogin();
    Open();
    ASSERT_TRUE(Pump([&] { return Find("NoFriendsFoundObject") != nullptr; }));
    auto& card = ProbeCard();
    struct Case {
        const char* parameter;
        const char* title;
        const char* text;
    };
    // The error type is the same in both cases; the parameter alone decides whether the friend or
    // the player is told to update.
    for (const Case& c : {Case{"friend_group", "تحديث نسخة صديقك", "يجب على صديقك تحديث اللعبة إلى آخر إصدار حتى يستطيع اللعب معك"},
                          Case{"player_group", "تحديث نسختكم", "يجب عليك تحديث اللعبة إلى آخر إصدار حتى تستطيع تحدي صديقك"}}) {
        Tovaro::BaaS::SendPlayerChallengeResult r;
        r.isError = true;
        r.ErrorType = "groups_mismatch";
        r.ErrorParameter = c.parameter;
        card.OnSendSuccess(r);
        ASSERT_TRUE(Info().IsShown());
        EXPECT_EQ(Title(Info()), c.title);
        EXPECT_EQ(Body(Info()), DisplayText::SplitIntoLines(c.text, 25));
        // Hidden so that the next case, and the refusal after the loop, cannot pass on an old
        // dialog.
        DialogsUI::Instance->HideAll();
    }
    Tovaro::BaaS::SendPlayerChallengeResult other;
    other.isError = true;
    other.ErrorType = "wrong";
    card.OnSendSuccess(other);
    EXPECT_FALSE(Info().IsShown()) << "other refusals are not worded";
}

TEST_F(FriendsSceneTest, AFriendOnAnOlderGameIsRefusedByTheBackendWithItsWording) {
    SocialLogin();
    // The group "0" given at login sets this account apart from the player's; a score of -1 means
    // that no record is stored.
    auto old = NewPlayer("friends-" + Test() + "-old", "قديم", -1, "0");
    MakeFriends(Me(), old);
    Open();
    ASSERT_TRUE(Pump([&] { return Card(old) != nullptr; }));
    Press("ChallangeButton");
    Press("NormalChallange");
    ASSERT_TRUE(Pump([&] { return Info().IsShown(); }, 200, 0.05));
    EXPECT_FALSE(Veiled());
    // Either title will do, since the backend decides which side it names; the test above ties
    // each title to its parameter.
    EXPECT_TRUE(Title(Info()) == "تحديث نسخة صديقك" || Title(Info()) == "تحديث نسختكم") << Title(Info());
}

TEST_F(FriendsSceneTest, AnAbsentFriendIsOfferedAnAlertWhichSaysWhyItFailed) {
    SocialLogin();
    const auto rami = Friend("rami", "رامي");
    Open();
    ASSERT_TRUE(Pump([&] { return Card(rami) != nullptr; }));
    auto& card = *Card(rami);
    card.Opponent.isOnline = false;  // as a later list would draw them
    // SendChallenge chooses by the opponent's flags at the moment of the call: offline offers the
    // alert, online and available opens the type panel, and online but busy does nothing. Setting
    // the flags by hand walks one card through all three.
    card.SendChallenge();
    ASSERT_TRUE(Confirm().IsShown());
    EXPECT_EQ(Body(Confirm()),
              DisplayText::SplitIntoLines("صديقك حالياً غير متاح, هل ترغب بإرسال تنبيه له للدخول إلى التحدي؟", 25));
    EXPECT_EQ(Confirm().GreenButtonText, "إرسال تنبيه");
    PressGreen();
    // The friend's phone has no push registration: the backend answers "not_valid".
    ASSERT_TRUE(Pump([&] { return Info().IsShown(); }, 200, 0.05));
    EXPECT_EQ(Title(Info()), "فشل في التنبيه");
    EXPECT_EQ(Body(Info()), DisplayText::SplitIntoLines(
                                "حدثت مشكلة أثناء تنبيه صديقك، إما أنه قام بتعطيل التنبيهات، أو أنه أزال اللعبة من الجهاز", 25));

    // An available friend's challenge can be called off at the type panel.
    DialogsUI::Instance->HideAll();
    card.Opponent.isOnline = card.Opponent.isAvailable = true;
    card.SendChallenge();
    ASSERT_TRUE(Find("FriendsChallangeType"));
    // Cancelling must leave no veil behind, because no request has been sent that could lift it
    // later.
    Press("CancelChallengeType");
    EXPECT_FALSE(Find("FriendsChallangeType"));
    EXPECT_FALSE(Veiled());

    // A busy friend is not challenged at all.
    DialogsUI::Instance->HideAll();
    card.Opponent.isOnline = true;
    card.Opponent.isAvailable = false;
    card.SendChallenge();
    EXPECT_FALSE(Confirm().IsShown());
    EXPECT_FALSE(Find("FriendsChallangeType"));
}

TEST_F(FriendsSceneTest, AFriendWhoChallengedUsTooIsJoinedAtOnce) {
    SocialLogin();
    const auto sami = Friend("sami", "سامي");
    Open();
    ASSERT_TRUE(Pump([&] { return Card(sami) != nullptr; }));
    Tovaro::BaaS::player challenger = Card(sami)->Opponent;
    // The friend's own challenge is put into the session by hand, as if it had been received
    // before.
    GameSession::Of(Engine()).GotChallengerData = challenger;
    Press("ChallangeButton");
    Press("NormalChallange");
    // The frames take no game time, so a poll due after 5 s could not have brought the player in:
    // the match is entered without waiting for an acceptance.
    ASSERT_TRUE(Pump([&] { return !entered.empty(); }, 50, 0));
    EXPECT_EQ(entered, std::vector<std::string>{std::string(SceneLoader::OnlineChallange)});
    EXPECT_EQ(GameSession::Of(Engine()).OpponentFriend->Id, sami.id);
}

TEST_F(FriendsSceneTest, LeavingWhileWaitingForTheAnswerLiftsTheVeil) {
    SocialLogin();
    const auto lina = Friend("lina", "لينا");
    Open();
    ASSERT_TRUE(Pump([&] { return Card(lina) != nullptr; }));
    Press("ChallangeButton");
    Press("NormalChallange");
    // Leaving is tried once the challenge stands at the backend, so the card is in the middle of
    // waiting for the friend's answer.
    ASSERT_TRUE(Pump([&] { return StatusAt(Me(), lina) == "pending"; }, 200, 0.05));
    EXPECT_TRUE(Veiled());
    Back();
    Engine().Step(0);
    EXPECT_EQ(Scene(), SceneLoader::Main);
    // The veil belongs to the permanent objects and outlives the scene, so it would cover the main
    // scene if leaving did not lift it.
    EXPECT_FALSE(Veiled());
}

}  // namespace
