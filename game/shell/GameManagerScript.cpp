/*
 * Keeps one object alive across scene loads and lets it turn events from navigation, ads and
 * sharing into session changes and dialogs. On waking it registers itself as the instance and
 * subscribes to the navigation, whose handlers write the mode and opponent of the coming match
 * into the session for the next scene to read. Much of the rest forwards to collaborators, so
 * callers need only this class. Statics reach the session through the instance when there is one
 * and through the running engine otherwise. The dialogs are looked up at each use and may be
 * absent.
 */
#include "game/shell/GameManagerScript.h"


#include "engine/Engine.h"
#include "engine/RunServices.h"
#include "game/market/AdsManager.h"
#include "game/shell/CastleNode.h"
#include "game/shell/GameSettings.h"
#include "game/shell/PermanentObjects.h"
#include "game/shell/PlayerData.h"
#include "game/shell/SceneLoader.h"
#include "game/ui/DialogsUI.h"
#include "game/ui/DisplayText.h"
#include "modules/core/Utility.h"
#include "modules/social/SocialsManager.h"
#include "modules/store/StoreManager.h"
#include "platform/Log.h"

using platform::Log;
using Tovaro::Social::PlatformType;
using Tovaro::Social::SocialsManager;

namespace {

// Null when no dialogs object is present. Callers then drop the message, while work already done,
// such as adding gold, stands.
DialogInfoUI* InfoDialog() {
    auto* dialogs = DialogsUI::Instance.Get();
    return dialogs ? &dialogs->GetInfoDialog() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void GameManagerScript::Awake() {
    GetEngine().DontDestroyOnLoad(Owner());
    Instance.Set(*this);
    CumulativeOnlineWinsStorage.Get();
    AdsManager::OnRewardedVideoSuccess.Add([this] { rewardVideoOnSuccess(); }, *this);

    // What the navigation tells the game state on the way to a scene.
    auto& navigation = SceneLoader::GameState();
    // The navigation raises these events instead of calling this class. Handlers that touch only
    // the session capture nothing and reach it through the static lookup.
    navigation.SaveStatusToServer.Add([] { SaveStatusToServer(); }, *this);
    navigation.ResetStaticVariables.Add([] { ResetStaticVariables(); }, *this);
    navigation.Get10GoldsFirstToCompleteChallenge.Add([this] { Get10GoldsFirstToCompleteChallenge(); }, *this);
    // Mode and opponent are written together, because the next scene needs both. The stranger
    // handler below differs only in the mode it sets.
    navigation.EnterOnlineVSFriend.Add(
        [](const Tovaro::BaaS::player& friend_) {
            Session().onlineMode = OnlineMode::VSFriend;
            Session().OpponentFriend = friend_;
        },
        *this);
    navigation.EnterOnlineVSStranger.Add(
        [](const Tovaro::BaaS::player& friend_) {
            Session().onlineMode = OnlineMode::VSStranger;
            Session().OpponentFriend = friend_;
        },
        *this);
    navigation.EnterMapVSRandom.Add([] { Session().onlineMode = OnlineMode::VSRandom; }, *this);
    // Only the castle is recorded here; the online mode keeps whatever value it had.
    navigation.EnterCastleChallenge.Add(
        [](const CastleInfo& castleinfo) { Session().ChallenegeCastleInfo = castleinfo; }, *this);
}

void GameManagerScript::OnDestroy() { Instance.Clear(*this); }

// ---------------------------------------------------------------- properties

bool GameManagerScript::IsConnectedToFacebook() { return SocialsManager::IsLoggedIn(PlatformType::Facebook); }

Tovaro::Store::UpgradeVG* GameManagerScript::CurrentCastleNode() { return CastleNode::Current(); }

// ---------------------------------------------------------------- statics

GameSession& GameManagerScript::Session() {
    // The scene object reaches its engine's session; the static facade the running one.
    if (auto* self = Instance.Get()) return GameSession::Of(self->GetEngine());
    return engine::RunService<GameSession>();
}

// Clears the mode, the opponent and the castle. The challenge state, GotChallengerData and the
// replay counter, survives, so a pending challenge isn't lost on the way.
void GameManagerScript::ResetStaticVariables() { Session().ClearMatch(); }

std::string GameManagerScript::SplitIntoLines(std::string_view value, int charsCount) {
    return DisplayText::SplitIntoLines(value, charsCount);
}

int32_t GameManagerScript::GetTimeStamp() { return Tovaro::Utility::GetTimeStamp(); }

std::string GameManagerScript::Localize(std::string_view text) { return DisplayText::Localize(text); }

bool GameManagerScript::IsArabic(std::string_view strCompare) { return DisplayText::IsArabic(strCompare); }

int GameManagerScript::ConvertCastlenNameToOrder(std::string_view name) { return CastleNode::Order(name); }

// Takes minutes and shows at most two units. 125 gives h = 2 and m = 5, so "2 ساعة 5 دقيقة"; 1500
// gives d = 1 and h = 25 % 24 = 1, so "1 يوم 1 ساعة", as minutes are dropped from a day on. A part
// that is zero yields an empty string, so 0 minutes returns empty text.
std::string GameManagerScript::PrintSince(int value) {
    const int m = value % 60;
    const int h = (value / 60) % 24;
    const int d = value / 1440;
    auto minutes = [&] { return m > 0 ? std::to_string(m) + " دقيقة" : std::string(); };
    auto hours = [&] { return h > 0 ? std::to_string(h) + " ساعة" : std::string(); };
    if (value < 60) return minutes();
    if (value < 1440) return hours() + " " + minutes();
    return std::to_string(d) + " يوم" + " " + hours();
}

// ---------------------------------------------------------------- status, player data, login, pictures

void GameManagerScript::SaveStatusToServer() { CloudSaveLink::Save(); }

// Unlike saving, loading works on the object's own cloudSave_, so it needs a live instance;
// without one the request is only logged.
void GameManagerScript::LoadStatusFromServer() {
    if (auto* self = Instance.Get()) self->cloudSave_.Load();
    else Log::Error("GameManagerScript: no game state to load the status with");
}

void GameManagerScript::SynchronizerOnLoadError(Tovaro::BaaS::Error error) { CloudSaveLink::LoadFailed(error); }

void GameManagerScript::SynchronizerOnLoadSuccess(int32_t Ver) { CloudSaveLink::Loaded(Ver); }

void GameManagerScript::RefreshHeaderCastleNumber() { CastleNode::RefreshHeader(); }

void GameManagerScript::UpdatePlayerData() { PlayerData::Report(); }

void GameManagerScript::OnLogin(const Tovaro::BaaS::LoginResult& result) { login_.OnLogin(result); }

void GameManagerScript::FillImageSpriteFromURL(engine::Handle<engine::ui::Image> imageObject, const std::string& url) {
    pictures_.Fill(std::move(imageObject), url);
}

// ---------------------------------------------------------------- gold and sharing

void GameManagerScript::rewardVideoOnSuccess() {
    // Read once, so the gold added and the amount named in the dialog are the same number.
    const int amount = GameSettings::Get().VideoRewardGolds;
    if (auto* gold = Tovaro::Store::StoreManager::GetInventoryItem("gold")) gold->Increase(amount);
    if (auto* dialog = InfoDialog())
        dialog->SetText("تمت إضافة " + std::to_string(amount) + " دنانير إلى رصيدك بنجاح").Show();
}

// Gives no gold: it tells the player that 10 are needed, and the dialog's button leads back to the
// main scene. Without a dialog nothing happens.
void GameManagerScript::Get10GoldsFirstToCompleteChallenge() {
    auto* dialog = InfoDialog();
    if (!dialog) return;
    dialog->SetTitle("رصيدك لا يكفي")
        .SetText("رصيدك من الدنانير غير كافي, يجب أن تملك 10 دنانير على الأقل حتى تخوض التحدي")
        .ButtonOnClick([] { SceneLoader::GoToMainScene(); })
        .Show();
}

void GameManagerScript::ShareScreenShotOnFacebook() {
    if (!IsConnectedToFacebook()) {
        if (auto* dialog = InfoDialog()) dialog->SetText("يجب تسجيل الدخول على الفيسبوك حتى تتمكن من مشاركة النتيجة").Show();
        return;
    }
    // Both handlers are connected before the share is sent, so even an answer raised during the
    // call finds them.
    shareSuccess_ = SocialsManager::OnShareScreenshotSuccess.Add(
        [this](PlatformType type) { OnShareScreenshotSuccess(type); }, *this);
    shareFailed_ = SocialsManager::OnShareScreenshotFailed.Add(
        [this](PlatformType type, const std::string& message) { OnShareScreenshotFailed(type, message); }, *this);
    Log::Info("Let us share on facebook");
    SocialsManager::ShareScreenshot(PlatformType::Facebook);
}

// Exactly one of the two outcomes is expected per share, so either one drops both connections.
// Leaving them would let a later share's outcome reach handlers of an earlier one.
void GameManagerScript::RemoveShareHandlers() {
    shareSuccess_.Disconnect();
    shareFailed_.Disconnect();
}

void GameManagerScript::OnShareScreenshotSuccess(PlatformType) {
    Log::Info("OnShareScreenshotSuccess");
    RemoveShareHandlers();
    if (auto* dialog = InfoDialog()) dialog->SetText("تمت مشاركة النتيجة على حسابك على الفيسبوك بنجاح").Show();
}

void GameManagerScript::OnShareScreenshotFailed(PlatformType, const std::string& message) {
    Log::Info("OnShareScreenshotFailed message:{}", message);
    // Comes before the dialog, because its retry button runs the whole share again, including the
    // login check and the connecting of new handlers.
    RemoveShareHandlers();
    auto* dialogs = DialogsUI::Instance.Get();
    if (!dialogs) return;
    dialogs->GetConfirmDialog()
        .SetText("حدثت مشكلة أثناء مشاركة النتيجة على حسابك على الفيسبوك, يمكنك المحاولة مرة أخرى")
        .SetGreenButtonText("إعادة المحاولة")
        .SetRedButtonText("إلغاء")
        .GreenButtonOnClick([] {
            // Looked up at the click rather than captured, since the dialog can stay open after
            // this call has returned and the object might be gone by then.
            if (auto* self = Instance.Get()) self->ShareScreenShotOnFacebook();
        })
        .Show();
}
