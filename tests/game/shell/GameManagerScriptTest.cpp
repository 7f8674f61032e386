// The game-wide state after a real start-up: logins, the player data it reports, the
// pictures it downloads, the gold it pays, the dialogs it opens and the flags it clears;
// and its small text helpers.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/ui/DialogInfoUI.h"
#include "game/ui/DialogsUI.h"
#include "game/shell/StartupFixture.h"
#include "modules/levelup/LevelUpManager.h"
#include "modules/levelup/Score.h"
#include "modules/storage/IntStorageItem.h"
#include "modules/store/StoreManager.h"
#include "server/api/Api.h"
#include "server/sandbox/SandboxNetwork.h"
#include "server/sandbox/SandboxStore.h"

using Tovaro::BaaS::API;

namespace {

// The number comes from the last two parts as (first - 1) * 10 + second, ten nodes to a castle:
// node_3_7 gives 2 * 10 + 7 = 27 and node_15_10 gives 150. The word in front does not have to be
// "node", since castle_2_1 gives 11. A name with fewer or more than two numbers, or an empty one,
// gives 0, which no real node has.
TEST(GameManagerScriptText, NodeNamesGiveTheirRunningNumber) {
    struct Case {
        const char* name;
        int order;
    };
    for (const Case& c : {Case{"node_1_1", 1}, Case{"node_3_7", 27}, Case{"node_15_10", 150}, Case{"", 0},
                          Case{"node_3", 0}, Case{"node_1_2_3", 0}, Case{"castle_2_1", 11}})
        EXPECT_EQ(GameManagerScript::ConvertCastlenNameToOrder(c.name), c.order) << c.name;
}

// At most two units are shown, the largest and the one below it. 1500 minutes is 1440 + 60, so one
// day and one hour; 2 * 1440 + 59 has no full hour after its two days, so the 59 minutes are
// dropped. When the lower unit is zero the space after the first unit stays, and the expected
// texts include it. Zero minutes give an empty text.
TEST(GameManagerScriptText, ElapsedMinutesReadAsMinutesHoursAndDays) {
    struct Case {
        int minutes;
        std::string text;
    };
    for (const Case& c : {Case{0, ""}, Case{1, "1 دقيقة"}, Case{59, "59 دقيقة"}, Case{60, "1 ساعة "},
                          Case{61, "1 ساعة 1 دقيقة"}, Case{1439, "23 ساعة 59 دقيقة"}, Case{1440, "1 يوم "},
                          Case{1500, "1 يوم 1 ساعة"}, Case{2 * 1440 + 59, "2 يوم "}})
        EXPECT_EQ(GameManagerScript::PrintSince(c.minutes), c.text) << c.minutes;
}

class GameManagerScriptTest : public StartupFixture {
protected:
    // The fixture's own set-up has to come before StartUp. A failed assertion here keeps the test
    // body from running, so the tests can use game without checking it.
    void SetUp() override {
        StartupFixture::SetUp();
        StartUp();
        ASSERT_TRUE(GameManagerScript::Instance);
        game = GameManagerScript::Instance.Get();
    }

    // Asks the backend's API object directly instead of going through the game's client, so a test
    // sees what the server really holds. Parsing runs with exceptions off: a body that is not JSON
    // gives a discarded value, for which is_object() is false. Callers that poll must check that
    // before they look inside.
    nlohmann::json ServerPlayerData() {
        server::Request request;
        request.path = "player/data/get.php";
        request.fields = {{"a", "b"}, {"GameId", "parvel_trip"}, {"Token", API::PlayerToken().value_or("")}};
        return nlohmann::json::parse(backend->GetApi()->Handle(request).body, nullptr, false);
    }
    DialogInfoUI& Info() { return *DialogsUI::Instance->Info; }
    // The dialog's body as written, whatever its line breaks.
    std::string Body() {
        // Spaces and line breaks are both removed, so the comparison does not depend on where the
        // dialog wraps its text. The expected text goes through Plain, which removes spaces alone,
        // so it must be written without line breaks.
        std::string text;
        for (char ch : Info().BodyText->Logical())
            if (ch != ' ' && ch != '\n') text += ch;
        return text;
    }
    static std::string Plain(std::string text) {
        std::erase(text, ' ');
        return text;
    }

    // Not owned. SetUp fills it once the instance is known to exist.
    GameManagerScript* game = nullptr;
};

TEST_F(GameManagerScriptTest, ThePersonalRecordGoesToThePlayerDataAsAWholeNumber) {
    auto* score = Tovaro::LevelUp::LevelUpManager::GetScore("personal_challenge");
    ASSERT_TRUE(score);
    score->Set(12.0f);
    score->Save();
    // Checked before the upload, so that a later failure points at the sending and not at the
    // score.
    ASSERT_EQ(score->GetBestRecord(), 12.0f);

    GameManagerScript::UpdatePlayerData();
    // The upload finishes some frames later, so the server is asked again until the record shows.
    // The contains check has to precede data["Data"], because reading a missing key of a const
    // JSON object is undefined. The fallback 0.0 cannot be taken for the expected 12, and the
    // key's spelling is the one the server stores.
    ASSERT_TRUE(Pump([&] {
        const auto data = ServerPlayerData();
        return data.is_object() && data.contains("Data") && data["Data"].value("persoal_score", 0.0) == 12.0;
    })) << ServerPlayerData().dump();
    EXPECT_EQ(ServerPlayerData()["Data"].value("castle_node", ""), "node_1_1") << "no node equipped: the first";
}

TEST_F(GameManagerScriptTest, ARejectedLoginChangesNothing) {
    // auto makes a copy, so the comparison below is with the player as it was before the rejected
    // logins.
    const auto before = NetworkHandler::Game::player();
    struct Case {
        bool isError;
        const char* playerId;
        const char* baseId;
        const char* what;
    };
    for (const Case& c : {Case{true, "9", "9", "an error"}, Case{false, "", "9", "no player id"},
                          Case{false, "9", "", "no base id"}}) {
        int raised = 0;
        // Declared after the counter its handler refers to, so it is destroyed first. Each case
        // gets its own counter and connection, and a count from one case cannot leak into the
        // next.
        engine::ScopedConnection seen = game->OnPlayerLogin.Add([&] { ++raised; });
        Tovaro::BaaS::LoginResult result;
        result.isError = c.isError;
        result.Error = Tovaro::BaaS::Error::InvalidToken;
        result.PlayerID = c.playerId;
        result.BaseId = c.baseId;
        result.DisplayName = "Other";
        game->OnLogin(result);
        EXPECT_EQ(raised, 0) << c.what;
        EXPECT_EQ(NetworkHandler::Game::player().Id, before.Id) << c.what;
    }

    int raised = 0;
    engine::ScopedConnection seen = game->OnPlayerLogin.Add([&] { ++raised; });
    // The accepted counterpart, with isError left at its default. The ids arrive as text and end
    // up as numbers; 31 and 30 differ so that a swap of player id and base id would show. The
    // header must already carry the new name when OnLogin returns, as no frame runs in between.
    Tovaro::BaaS::LoginResult ok;
    ok.PlayerID = "31";
    ok.BaseId = "30";
    ok.DisplayName = "Sami";
    ok.Rank = 4;
    game->OnLogin(ok);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(NetworkHandler::Game::player().Id, 31);
    EXPECT_EQ(NetworkHandler::Game::player().BaseId, 30);
    EXPECT_EQ(NetworkHandler::Game::player().Rank, 4);
    EXPECT_EQ(PermanentObjects::Instance->Header->Profile->Name->Logical(), "Sami");
}

TEST_F(GameManagerScriptTest, PicturesComeFromTheirAddressOrTheAlternativeAvatar) {
    // The picture's address is built from an account id, so an account must exist for the one case
    // that is expected to download.
    auto account = backend->GetSandbox()->Store().CreateAccount("Huda", 0);
    ASSERT_TRUE(account) << account.Error();
    const std::string picture = backend->GetSandbox()->PublicUrl() + "picture/" + std::to_string(account->id) + ".png";

    auto& holder = engine->CreateObject("Avatar");
    auto& image = holder.AddComponent<engine::ui::Image>();
    engine->Step(0);
    const engine::Handle<engine::ui::Image> handle(image);
    struct Case {
        std::string url;
        bool downloaded;
    };
    // One address that works and four that fail in different ways: an id without an account, a
    // local port where no server is expected to listen, an empty address, and a path on the
    // backend that is not a picture. The four failures must end in the same default face.
    for (const Case& c : {Case{picture, true}, Case{backend->GetSandbox()->PublicUrl() + "picture/999999.png", false},
                          Case{"http://127.0.0.1:1/nothing.png", false}, Case{"", false},
                          Case{backend->BaseUrl() + "no-picture-here", false}}) {
        // Emptying the picture keeps the previous case's result from ending the wait at once. The
        // near-black tint lets the colour check prove that filling the image also sets it back to
        // white; otherwise the picture would be drawn darkened.
        image.SetPicture({}).SetColor({10, 10, 10, 255});
        game->FillImageSpriteFromURL(handle, c.url);
        ASSERT_TRUE(Pump([&] { return static_cast<bool>(image.GetPicture()); })) << c.url;
        // Not downloaded: the logged-in player's default face, drawn by the game itself.
        EXPECT_EQ(image.GetPicture().IsOwnArt(), !c.downloaded) << c.url;
        EXPECT_EQ(image.GetColor(), (engine::ui::Color{255, 255, 255, 255})) << c.url;
    }

    // An image gone before its picture arrives is left alone.
    game->FillImageSpriteFromURL(handle, picture);
    // Destroyed before another frame runs, while the fill is still pending. The task knows the
    // image through a handle and must still come to its end, which the wait for a task count of
    // zero checks.
    engine->Destroy(holder);
    EXPECT_TRUE(Pump([&] { return game->TaskCount() == 0; }));
}

TEST_F(GameManagerScriptTest, AWatchedVideoPaysItsGoldAndSaysSo) {
    auto* gold = Tovaro::Store::StoreManager::GetInventoryItem("gold");
    ASSERT_TRUE(gold);
    const int before = gold->GetBalance();
    // Raises the event directly, so no ad has to be loaded or played. The gold is compared with
    // the setting, but the dialog text below has a literal 2: a new default reward needs that text
    // changed too.
    AdsManager::OnRewardedVideoSuccess.Invoke();
    EXPECT_EQ(gold->GetBalance(), before + GameSettings::Get().VideoRewardGolds);
    EXPECT_TRUE(Info().IsShown());
    EXPECT_EQ(Body(), Plain("تمت إضافة 2 دنانير إلى رصيدك بنجاح"));
}

TEST_F(GameManagerScriptTest, TooLittleGoldForTheMapOffersOnlyTheWayHome) {
    // Mode and opponent are set first so that going home has something to clear; with a fresh
    // session the checks at the end would pass without any reset.
    GameManagerScript::Session().onlineMode = OnlineMode::VSFriend;
    GameManagerScript::Session().OpponentFriend = Tovaro::BaaS::player{};
    // Counting starts before the button is pressed, so the save made on the way home is not
    // missed.
    auto saves = Requests("sync/save.php");
    Tovaro::Storage::IntStorageItem("diamonds").Set(3).Save();  // a change for the save to carry
    game->Get10GoldsFirstToCompleteChallenge();
    ASSERT_TRUE(Info().IsShown());
    EXPECT_EQ(Info().TitleText->Logical(), "رصيدك لا يكفي");
    EXPECT_EQ(Body(), Plain("رصيدك من الدنانير غير كافي, يجب أن تملك 10 دنانير على الأقل حتى تخوض التحدي"));
    // Its button goes home, which saves the status and clears the match flags.
    Info().Button->Click();
    ASSERT_TRUE(Pump([&] { return saves->calls > 0; }));
    EXPECT_FALSE(GameManagerScript::IsOnlineModeVSRandom());
    EXPECT_FALSE(GameManagerScript::IsOnlineModeVSFriend());
    EXPECT_FALSE(GameManagerScript::Session().OpponentFriend);
    EXPECT_TRUE(OnMain());
}

TEST_F(GameManagerScriptTest, SharingWithoutASocialLoginAsksForOne) {
    // The test relies on this state: with a social login the share would not lead to this dialog.
    ASSERT_FALSE(GameManagerScript::IsConnectedToFacebook());
    game->ShareScreenShotOnFacebook();
    ASSERT_TRUE(Info().IsShown());
    EXPECT_EQ(Body(), Plain("يجب تسجيل الدخول على الفيسبوك حتى تتمكن من مشاركة النتيجة"));
}

}  // namespace

namespace {

// Adds nothing to the fixture; it gives the share results a suite name of their own with the same
// real start-up.
class ShareOutcomeTest : public GameManagerScriptTest {};

TEST_F(ShareOutcomeTest, AFailedShareOffersAnotherTry) {
    // The result handlers are called directly, because without a social login a real share does
    // not get as far as failing or succeeding.
    game->OnShareScreenshotFailed(Tovaro::Social::PlatformType::Facebook, "no network");
    auto& confirm = *DialogsUI::Instance->Confirm;
    ASSERT_TRUE(confirm.IsShown());
    EXPECT_EQ(Plain(confirm.GreenButton->Owner().GetComponentInChildren<engine::ui::Text>()->Logical()),
              Plain("إعادة المحاولة"));
    // Another try runs the share again, which here asks for the social login first.
    confirm.GreenButton->Click();
    engine->Step(0);
    ASSERT_TRUE(Info().IsShown());
    EXPECT_EQ(Body(), Plain("يجب تسجيل الدخول على الفيسبوك حتى تتمكن من مشاركة النتيجة"));

    // The info dialog is still open from the retry. Success must replace its text, so the earlier
    // login request cannot satisfy the check.
    game->OnShareScreenshotSuccess(Tovaro::Social::PlatformType::Facebook);
    EXPECT_EQ(Body(), Plain("تمت مشاركة النتيجة على حسابك على الفيسبوك بنجاح"));
}

}  // namespace
