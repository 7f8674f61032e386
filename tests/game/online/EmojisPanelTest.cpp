// The emoji and message panel of a match: every choice shown in the player's cloud and
// raised with its name for the match to send, received names shown in the opponent's
// cloud, the clouds' 3-second timer, the chooser's pages, and the bar hidden in the
// personal challenge.
#include <string>
#include <vector>

#include "game/online/EmojisAndMessagesPanelUI.h"
#include "game/online/EmojisAndMessagesUI.h"
#include "game/online/OnlineFixture.h"

namespace {

// Exercises the match's emoji and message panel from both sides: choices pressed in the chooser,
// and names handed in as if received. SetUp picks the online mode before it enters the match,
// because the personal challenge has no bar, and then records each name the panel raises for
// sending. The tests compare those records with what the two clouds show, and move the clock by
// hand to check the hiding. The quiz mode and the connected flag are static state, so a test sets
// the values it depends on.
class EmojisPanel : public OnlineFixture {
protected:
    std::vector<std::string> sentEmojis, sentMessages;
    // Declared after the vectors and so destroyed before them, since the handlers append to those
    // vectors.
    engine::ScopedConnection emojiSent, messageSent;

    void SetUp() override {
        OnlineFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the match is entered.
        if (HasFatalFailure()) return;
        QuizManager::Mode() = QuizMode::OnlineChallange;
        EnterMatch();
        ASSERT_TRUE(EmojisAndMessagesPanelUI::Instance());
        // The name arrives as a view, so the handler stores its own copy to compare after the
        // call.
        emojiSent = Panel().OnSendEmoji.Add([this](std::string_view name) { sentEmojis.emplace_back(name); });
        messageSent = Panel().OnSendMessage.Add([this](std::string_view name) { sentMessages.emplace_back(name); });
    }
    void TearDown() override {
        // The mode outlives the fixture, so it is put back for whatever test runs next.
        QuizManager::Mode() = QuizMode::PersonalChallange;
        OnlineFixture::TearDown();
    }

    EmojisAndMessagesPanelUI& Panel() { return *EmojisAndMessagesPanelUI::Instance(); }
    EmojisCloudUI& Mine() { return *Panel().MyCloudImage; }
    EmojisCloudUI& Theirs() { return *Panel().OpponentCloudImage; }
    // Identifies the picture by its file name without folder and extension, which the tests
    // compare with the emoji's name.
    static std::string PictureName(const EmojisCloudUI& cloud) {
        return cloud.EmojiImage->GetPicture().File().stem().string();
    }
};

TEST_F(EmojisPanel, EveryChoiceShowsInTheOwnCloudAndIsSentByNameOnlyWhileConnected) {
    NetworkHandler::Game::connected() = true;
    for (std::string_view name : EmojiNames) {
        Press("ClickedOnEmojisIcon");
        ASSERT_TRUE(Find("EmojisPanel")) << "the emoji page is open";
        Press("Emoji_" + std::string(name));
        EXPECT_FALSE(Panel().IsPanelShown()) << "a choice closes the chooser";
        EXPECT_TRUE(Mine().IsShown());
        EXPECT_EQ(PictureName(Mine()), name);
        EXPECT_FALSE(Mine().EmojiText->Owner().ActiveSelf());
    }
    // Compares the whole sequence, so a choice sent twice, left out or out of order fails.
    EXPECT_EQ(sentEmojis, std::vector<std::string>(EmojiNames.begin(), EmojiNames.end()));
    const auto texts = DefaultMessagesDefinitions();
    for (std::size_t i = 0; i < MessageNames.size(); ++i) {
        Press("ClickedOnMessageIcon");
        Press("Message_" + std::string(MessageNames[i]));
        // Texts and names are matched by index, so the two lists have to keep the same order.
        EXPECT_EQ(Mine().EmojiText->Logical(), texts[i].Text);
        EXPECT_FALSE(Mine().EmojiImage->Owner().ActiveSelf());
    }
    EXPECT_EQ(sentMessages, std::vector<std::string>(MessageNames.begin(), MessageNames.end()));
    EXPECT_FALSE(Theirs().IsShown());

    // Not connected (against the simulated opponent): shown, not sent.
    NetworkHandler::Game::connected() = false;
    Press("ClickedOnEmojisIcon");
    Press("Emoji_Kiss");
    EXPECT_EQ(PictureName(Mine()), "Kiss");
    EXPECT_EQ(sentEmojis.size(), EmojiNames.size());
}

TEST_F(EmojisPanel, AReceivedNameShowsInTheOpponentsCloudAndSendsNothingBack) {
    NetworkHandler::Game::connected() = true;
    // The second argument chooses the cloud: false for the opponent's, true for the player's own.
    Panel().ShowCloudForMessage("GoodGame", false);
    EXPECT_TRUE(Theirs().IsShown());
    EXPECT_EQ(Theirs().EmojiText->Logical(), DefaultMessagesDefinitions()[1].Text);
    EXPECT_FALSE(Mine().IsShown());
    Panel().ShowCloudForEmoji("Cry", false);
    EXPECT_EQ(PictureName(Theirs()), "Cry");
    EXPECT_TRUE(sentEmojis.empty() && sentMessages.empty());

    // A name that is none shows nothing and keeps the timer as it was.
    Run(2.5);
    // The cloud was filled 2.5 s ago and has to be gone at 3.1 s. Had either unknown name
    // restarted the timer, it would stay until 5.5 s. The second name differs from a real one only
    // in case.
    Panel().ShowCloudForEmoji("Smile", false);
    Panel().ShowCloudForMessage("goodgame", false);
    Run(0.6);
    EXPECT_FALSE(Theirs().IsShown());
}

TEST_F(EmojisPanel, ACloudHidesThreeSecondsAfterItsLastContent) {
    Panel().ShowCloudForEmoji(EmojisEnum::Wink, true);
    Run(2);
    Panel().ShowCloudForEmoji(EmojisEnum::Laugh, true);
    // Now 4.9 s after the first emoji but 2.9 s after the second, so a timer that was not
    // restarted would have hidden the cloud at 3 s. The next 0.2 s bring it to 3.1 s.
    Run(2.9);
    EXPECT_TRUE(Mine().IsShown()) << "kept up by the second emoji";
    EXPECT_EQ(PictureName(Mine()), "Laugh");
    Run(0.2);
    EXPECT_FALSE(Mine().IsShown());
}

TEST_F(EmojisPanel, TheChooserTogglesItsPagesAndTheBarIsHiddenInThePersonalChallenge) {
    Press("ClickedOnEmojisIcon");
    EXPECT_TRUE(Find("EmojisPanel"));
    EXPECT_FALSE(Find("MessagesPanel"));
    // With the emoji page open, this press only closes the chooser; it takes a second press to
    // open the message page.
    Press("ClickedOnMessageIcon");
    EXPECT_FALSE(Panel().IsPanelShown()) << "any bar button closes an open chooser";
    Press("ClickedOnMessageIcon");
    EXPECT_TRUE(Find("MessagesPanel"));
    EXPECT_FALSE(Find("EmojisPanel"));
    Press("ClickedOnMessageIcon");
    EXPECT_FALSE(Panel().IsPanelShown());

    QuizManager::Mode() = QuizMode::PersonalChallange;
    // The match is entered again so that the scene is set up under the new mode.
    EnterMatch();
    EXPECT_FALSE(Find("EmojisAndMessagesUI"));
}

}  // namespace
