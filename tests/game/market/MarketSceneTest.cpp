// The market: the catalogue's packs with the store's prices, stacked 5 units apart; a
// purchase through the sandbox store with the veil while it answers and every outcome in
// a dialog; the video entry once a video is ready; the invitation's pay and retry.
#include "game/market/MarketActionPackFacebook.h"
#include "game/market/MarketManager.h"
#include "game/shell/GameSettings.h"
#include "game/ui/DisplayText.h"
#include "game/market/MarketFixture.h"

namespace {

// Plays the market scene the way a player does: a test sets up the sandbox store or a test video,
// enters the scene, clicks entries and moves the engine clock by hand. It then reads the gold
// balance, the veil and the two dialogs. Balances are compared with a value read before the act,
// so the starting gold does not matter. Wrapped gives expected texts the 25-character line split
// that the dialog bodies carry, and without it the comparisons would fail on the line breaks.
std::string Wrapped(const std::string& text) { return DisplayText::SplitIntoLines(text, 25); }

class Market : public MarketFixture {
protected:
    // Clicks a pack's button and runs one frame of zero length, so a store answer with a delay is
    // still pending when this returns. A failed assert here leaves only this helper, and the
    // calling test goes on.
    void Buy(const std::string& pack) {
        auto* entry = Entry("Pack_" + pack);
        ASSERT_TRUE(entry) << pack;
        entry->Find("Button")->GetComponent<engine::ui::Button>()->Click();
        Engine().Step(0);
    }
};

TEST_F(Market, PacksShowTheStorePricesOrTheCatalogueOnesAndStackDownwards) {
    Enter(SceneLoader::Market);
    ASSERT_TRUE(MarketManager::Instance());
    EXPECT_EQ(PriceOf("gold2"), "10$") << "no store has reported a price";
    EXPECT_EQ(PriceOf("gold3"), "15$");
    EXPECT_EQ(PriceOf("gold4"), "22$");
    EXPECT_EQ(TextOf("AmountObject"), "100");
    // Tops are multiples of 117, an entry's height of 112 plus the gap of 5: 0, 117, 234. A
    // changed entry height moves these numbers and the video entry's 351 further down.
    EXPECT_EQ(EntryTop("Pack_gold2"), 0);
    EXPECT_EQ(EntryTop("Pack_gold3"), 117) << "an entry's height and 5 units";
    EXPECT_EQ(EntryTop("Pack_gold4"), 234);
    EXPECT_FALSE(Entry("VideoPack")) << "no video is ready";
    EXPECT_FALSE(Entry("FacebookPack")) << "not logged in to the social network";
    EXPECT_TRUE(PermanentObjects::Instance->Footer->Home->IsShown()) << "the footer offers the way home";
    auto* gold4 = Entry("Pack_gold4");
    // Asserted rather than expected because the next line dereferences what is found here.
    ASSERT_TRUE(gold4 && gold4->Find("IconObject/Gold4"));
    EXPECT_FALSE(gold4->Find("IconObject/Gold4/Shine")->ActiveSelf());

    // gold2 also carries a number and a currency, yet the label must equal priceText exactly as
    // the store wrote it. The scene is entered again afterwards, and the labels read are those of
    // that second visit.
    OpenStore(R"({"products": [{"id": "gold2", "price": 10, "currency": "SAR", "priceText": "10.00 ر.س"},
                               {"id": "gold3", "priceText": "15.00 ر.س"}, {"id": "gold4", "priceText": "22.00 ر.س"}]})");
    Enter(SceneLoader::Market);
    EXPECT_EQ(PriceOf("gold2"), "10.00 ر.س");
    EXPECT_EQ(PriceOf("gold4"), "22.00 ر.س");

    Back();
    EXPECT_EQ(Scene(), SceneLoader::Main) << "the back key goes home";
}

TEST_F(Market, APurchaseVeilsTheScreenThenAddsThePackOnceAndSaysSo) {
    // The delay of 1 outlasts the zero-length frame in Buy, so the veil can be seen, and ends
    // within the 1.5 run below.
    OpenStore(R"({"purchase": {"result": "success", "delay": 1}})");
    Enter(SceneLoader::Market);
    const int32_t before = gold->GetBalance();
    Buy("gold3");
    EXPECT_TRUE(Veiled()) << "the store is answering";
    EXPECT_EQ(gold->GetBalance(), before);
    Engine().RunFor(1.5, 0.1);
    EXPECT_FALSE(Veiled());
    EXPECT_EQ(gold->GetBalance(), before + 500);
    ASSERT_TRUE(Info().IsShown());
    EXPECT_EQ(Title(Info()), "تمت العملية");
    EXPECT_EQ(Body(Info()), Wrapped("تمت عملية الشراء بنجاح, تم إضافة 500 دينار إلى رصيدك"));
    // Leaves time for a second delivery of the same purchase to show up; it would make the balance
    // before + 1000.
    Engine().RunFor(3, 0.1);
    EXPECT_EQ(gold->GetBalance(), before + 500) << "paid once";
}

TEST_F(Market, ADeclinedPurchaseOffersARetryThatBuysAgain) {
    OpenStore("{}");
    // The store's answers in the order they are used: the first attempt is declined, the retry
    // approved.
    std::vector<platform::sandbox::PurchaseDecision> decisions = {platform::sandbox::PurchaseDecision::Decline,
                                                                  platform::sandbox::PurchaseDecision::Approve};
    // Serves both as the index of the next decision and as the count of questions asked.
    std::size_t asked = 0;
    store->SetConfirmHook([&](const platform::StoreProduct&, platform::sandbox::SandboxStore::Answer answer) {
        // at() throws past the second decision, so an unexpected third question cannot pass as an
        // approval.
        answer(decisions.at(asked++));
    });
    Enter(SceneLoader::Market);
    const int32_t before = gold->GetBalance();
    Buy("gold2");
    Engine().RunFor(2, 0.1);
    EXPECT_FALSE(Veiled());
    EXPECT_EQ(gold->GetBalance(), before) << "nothing is granted";
    ASSERT_TRUE(Confirm().IsShown());
    EXPECT_EQ(Body(Confirm()), Wrapped("حدث خلل أثناء شراء الباقة, يرجى المحاولة في وقت لاحق"));
    EXPECT_EQ(Confirm().GreenButtonText, "أعد المحاولة");
    // The retry needs no new click on the pack: the dialog's green button starts the purchase of
    // the same pack again.
    PressGreen();
    EXPECT_TRUE(Veiled());
    Engine().RunFor(2, 0.1);
    // Only the approved attempt pays, so two questions to the store add 100 and not 200.
    EXPECT_EQ(gold->GetBalance(), before + 100);
    EXPECT_EQ(asked, 2u);
    EXPECT_TRUE(Info().IsShown());
}

TEST_F(Market, WithoutAStoreAPurchaseFailsAtOnce) {
    OpenStore(R"({"initialize": {"result": "never"}})");
    Enter(SceneLoader::Market);
    Buy("gold4");
    // No time is run after Buy, so the failure has to arrive within its single zero-length frame,
    // with no veil left behind.
    EXPECT_FALSE(Veiled());
    EXPECT_TRUE(Confirm().IsShown());
}

TEST_F(Market, TheVideoEntryComesWithinASecondOfAReadyVideo) {
    auto video = std::make_shared<TestVideo>(false);
    AdsManager::RewardedVideoAdPlatform() = video;
    Enter(SceneLoader::Market);
    // Three seconds without a ready video show that the entry does not come merely with time.
    Engine().RunFor(3, 0.1);
    EXPECT_FALSE(Entry("VideoPack"));
    video->ready = true;
    // One step of 0.05 more than a second, so a check made once a second falls inside the run
    // wherever its period started.
    Engine().RunFor(1.05, 0.05);
    auto* entry = Entry("VideoPack");
    ASSERT_TRUE(entry);
    // The fourth place, below the three gold packs: 3 * 117 = 351.
    EXPECT_EQ(EntryTop("VideoPack"), 3 * 117);
    EXPECT_EQ(entry->Find("AmountObject")->GetComponent<engine::ui::Text>()->Logical(), "2");
    entry->Find("Button")->GetComponent<engine::ui::Button>()->Click();
    Engine().Step(0);
    EXPECT_EQ(video->shown, 1);
    EXPECT_EQ(AdsManager::RewardedAdCause(), "free_golds");
}

TEST_F(Market, OnlyAVideoWatchedToTheEndPaysItsGoldAndSaysSo) {
    auto video = std::make_shared<TestVideo>(true);
    AdsManager::RewardedVideoAdPlatform() = video;
    Enter(SceneLoader::Market);
    Engine().RunFor(1.5, 0.1);
    auto* entry = Entry("VideoPack");
    ASSERT_TRUE(entry);
    const int32_t before = gold->GetBalance();
    entry->Find("Button")->GetComponent<engine::ui::Button>()->Click();
    Engine().Step(0);
    ASSERT_EQ(video->shown, 1);
    EXPECT_EQ(gold->GetBalance(), before) << "nothing while the video plays";

    // The test raises the ad events itself, so it decides how the video ended; showing the video
    // alone pays nothing.
    AdsManager::OnRewardedVideoCancel.Invoke();  // closed early
    Engine().Step(0);
    EXPECT_EQ(gold->GetBalance(), before);
    EXPECT_FALSE(Info().IsShown());

    // The same entry is clicked again, so it has to remain usable after a cancelled video.
    entry->Find("Button")->GetComponent<engine::ui::Button>()->Click();
    Engine().Step(0);
    AdsManager::OnRewardedVideoSuccess.Invoke();  // watched to the end
    Engine().Step(0);
    // Read from the settings, so the balance and the dialog text are checked against the same
    // configured amount.
    const int reward = GameSettings::Get().VideoRewardGolds;
    EXPECT_EQ(gold->GetBalance(), before + reward);
    ASSERT_TRUE(Info().IsShown());
    EXPECT_EQ(Body(Info()), Wrapped("تمت إضافة " + std::to_string(reward) + " دنانير إلى رصيدك بنجاح"));
    Engine().RunFor(2, 0.1);
    EXPECT_EQ(gold->GetBalance(), before + reward) << "paid once";
}

TEST_F(Market, InvitationsPayPerFriendAndAFailureOffersARetry) {
    Enter(SceneLoader::Market);
    // Added by hand because no social login exists in this test, and without one the scene shows
    // no such entry.
    MarketManager::Instance()->AddFacebookInviteButton();
    Engine().Step(0);
    auto* entry = Entry("FacebookPack");
    ASSERT_TRUE(entry);
    auto& invite = *entry->GetComponent<MarketActionPackFacebook>();
    const int32_t before = gold->GetBalance();

    // The result is handed straight to the component with no invitation sent. Three ids pay 3, one
    // gold a friend, and the balance is right before any frame runs.
    invite.OnInvitationSuccess(Tovaro::Social::PlatformType::Facebook, "r1", {"a", "b", "c"});
    EXPECT_EQ(gold->GetBalance(), before + 3);
    ASSERT_TRUE(Info().IsShown());
    EXPECT_EQ(Title(Info()), "تمت الدعوة بنجاح");
    EXPECT_EQ(Body(Info()), Wrapped("تمت دعوة 3 من أصدقائك بنجاح، لقد حصلت على 3 دينار"));
    // Hidden so that the check after the empty invitation cannot see this dialog and take it for a
    // new one.
    Info().Hide();

    invite.OnInvitationSuccess(Tovaro::Social::PlatformType::Facebook, "r2", {});
    EXPECT_EQ(gold->GetBalance(), before + 3) << "nobody chosen pays nothing";
    EXPECT_FALSE(Info().IsShown());

    invite.OnInvitationFailed(Tovaro::Social::PlatformType::Facebook, "cancelled");
    ASSERT_TRUE(Confirm().IsShown());
    EXPECT_EQ(Body(Confirm()), Wrapped("حدثت مشكلة أثناء دعوة أصدقائك , يمكنك المحاولة مرة أخرى"));
    EXPECT_EQ(Confirm().GreenButtonText, "إعادة المحاولة");
    EXPECT_EQ(gold->GetBalance(), before + 3);
}

}  // namespace
