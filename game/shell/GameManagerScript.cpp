#include "game/shell/GameManagerScript.h"


#include <charconv>
#include <chrono>
#include <cstddef>
#include <span>
#include <vector>

#include "engine/Engine.h"
#include "engine/HttpAwait.h"
#include "engine/ui/PictureDecoder.h"
#include "game/market/AdsManager.h"
#include "game/shell/GameSettings.h"
#include "game/shell/PermanentObjects.h"
#include "game/shell/SceneLoader.h"
#include "game/ui/DialogsUI.h"
#include "game/ui/DisplayText.h"
#include "game/ui/Icons.h"
#include "game/ui/Widgets.h"
#include "modules/baas/API.h"
#include "modules/core/Utility.h"
#include "modules/levelup/LevelUpManager.h"
#include "modules/levelup/Score.h"
#include "modules/social/SocialsManager.h"
#include "modules/storage/StorageItemsManager.h"
#include "modules/store/CategoriesManager.h"
#include "modules/store/Category.h"
#include "modules/store/StoreManager.h"
#include "network/Game.h"
#include "platform/Log.h"

using platform::Log;
using Tovaro::BaaS::API;
using Tovaro::Social::PlatformType;
using Tovaro::Social::SocialsManager;
using Tovaro::Storage::StorageItemsManager;
using Tovaro::Storage::Synchronizer;

namespace {

int32_t ToInt(std::string_view text) {
    int32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

HeaderScriptUI* Header() {
    auto* objects = PermanentObjects::Instance.Get();
    return objects ? objects->Header.Get() : nullptr;
}

HeaderProfileUI* HeaderProfile() {
    auto* header = Header();
    return header ? header->Profile.Get() : nullptr;
}

DialogInfoUI* InfoDialog() {
    auto* dialogs = DialogsUI::Instance.Get();
    return dialogs ? &dialogs->GetInfoDialog() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void GameManagerScript::Awake() {
    GetEngine().DontDestroyOnLoad(Owner());
    Instance = engine::Handle<GameManagerScript>(this);
    CumulativeOnlineWinsStorage.Get();
    AdsManager::OnRewardedVideoSuccess.Add([this] { rewardVideoOnSuccess(); }, *this);
    // The outcome of every status save, so the log shows whether the server has it.
    Synchronizer::OnSaveSuccess.Add(
        [](int32_t Ver) { Log::Info("Status saved to the server, version {}", Ver); }, *this);
    Synchronizer::OnSaveError.Add(
        [](Tovaro::BaaS::Error error) {
            // Empty change stacks are reported this way too: nothing was sent.
            if (error == Tovaro::BaaS::Error::MissingData) Log::Info("Status save: no changes to send");
            else Log::Warning("Status save failed: {}", Tovaro::BaaS::ErrorName(error));
        },
        *this);

    // The navigation and the header ask the game state through these.
    SceneLoader::GameState.SaveStatusToServer = [] { SaveStatusToServer(); };
    SceneLoader::GameState.ResetStaticVariables = [] { ResetStaticVariables(); };
    SceneLoader::GameState.Get10GoldsFirstToCompleteChallenge = [] {
        if (auto* self = Instance.Get()) self->Get10GoldsFirstToCompleteChallenge();
    };
    SceneLoader::GameState.EnterOnlineVSFriend = [](const Tovaro::BaaS::player& friend_) {
        Session().onlineMode = OnlineMode::VSFriend;
        Session().OpponentFriend = friend_;
    };
    SceneLoader::GameState.EnterOnlineVSStranger = [](const Tovaro::BaaS::player& friend_) {
        Session().onlineMode = OnlineMode::VSStranger;
        Session().OpponentFriend = friend_;
    };
    SceneLoader::GameState.EnterMapVSRandom = [] { Session().onlineMode = OnlineMode::VSRandom; };
    SceneLoader::GameState.EnterCastleChallenge = [](const CastleInfo& castleinfo) {
        Session().ChallenegeCastleInfo = &castleinfo;
    };
    HeaderProfileUI::CurrentCastleNumber = [] {
        auto* node = CurrentCastleNode();
        return ConvertCastlenNameToOrder(node ? std::string_view(node->Name) : std::string_view());
    };
}

void GameManagerScript::OnDestroy() {
    if (Instance.Get() == this) {
        Instance.Reset();
        SceneLoader::GameState = {};
        HeaderProfileUI::CurrentCastleNumber = nullptr;
    }
}

// ---------------------------------------------------------------- properties

bool GameManagerScript::IsConnectedToFacebook() { return SocialsManager::IsLoggedIn(PlatformType::Facebook); }

Tovaro::Store::UpgradeVG* GameManagerScript::CurrentCastleNode() {
    auto* category = Tovaro::Store::CategoriesManager::GetCategory("CastleNodes");
    if (!category) return nullptr;
    Tovaro::Store::PurchaseableVirtualItem* node = category->GetEquipedItem();
    if (!node) {
        auto items = category->GetPurchaseableVirtualItems();
        if (items.empty()) return nullptr;
        node = items.front();
    }
    return dynamic_cast<Tovaro::Store::UpgradeVG*>(node);
}

// ---------------------------------------------------------------- statics

GameSession& GameManagerScript::Session() {
    // The scene object reaches its engine's session; the static facade the running one.
    if (auto* self = Instance.Get()) return GameSession::Of(self->GetEngine());
    return GameSession::Of(*engine::Engine::Current());
}

void GameManagerScript::ResetStaticVariables() { Session().ClearMatch(); }

std::string GameManagerScript::SplitIntoLines(std::string_view value, int charsCount) {
    return DisplayText::SplitIntoLines(value, charsCount);
}

int32_t GameManagerScript::GetTimeStamp() { return Tovaro::Utility::GetTimeStamp(); }

std::string GameManagerScript::Localize(std::string_view text) { return DisplayText::Localize(text); }

bool GameManagerScript::IsArabic(std::string_view strCompare) { return DisplayText::IsArabic(strCompare); }

int GameManagerScript::ConvertCastlenNameToOrder(std::string_view name) {
    if (name.empty()) return 0;
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = name.find('_', from);
        parts.push_back(name.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) break;
        from = at + 1;
    }
    if (parts.size() != 3) return 0;
    return ToInt(parts[1]) * 10 + ToInt(parts[2]) - 10;
}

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

// ---------------------------------------------------------------- status

void GameManagerScript::SaveStatusToServer() { StorageItemsManager::SaveStackToServer(Session().WWWSynchronizer); }

void GameManagerScript::LoadStatusFromServer() {
    PermanentObjects::ShowLoading();
    // The first answer, success or error, ends both handlers of this load.
    auto watch = std::make_shared<std::pair<engine::Connection, engine::Connection>>();
    auto end = [watch] {
        watch->first.Disconnect();
        watch->second.Disconnect();
    };
    watch->first = Synchronizer::OnLoadSuccess.Add([end](int32_t Ver) {
        end();
        SynchronizerOnLoadSuccess(Ver);
    });
    watch->second = Synchronizer::OnLoadError.Add([end](Tovaro::BaaS::Error error) {
        end();
        SynchronizerOnLoadError(error);
    });
    Log::Info("Let us load from server");
    StorageItemsManager::LoadFromServer(Session().WWWSynchronizer);
}

void GameManagerScript::SynchronizerOnLoadError(Tovaro::BaaS::Error) {
    PermanentObjects::HideLoading();
}

void GameManagerScript::SynchronizerOnLoadSuccess(int32_t) {
    PermanentObjects::HideLoading();
    if (auto* header = Header(); header && header->Golds)
        if (auto* gold = Tovaro::Store::StoreManager::GetInventoryItem("gold")) header->Golds->SetValue(gold->GetBalance());
    RefreshHeaderCastleNumber();
}

void GameManagerScript::RefreshHeaderCastleNumber() {
    if (auto* profile = HeaderProfile()) profile->RefreshCurrentCastleNumber();
}

void GameManagerScript::UpdatePlayerData() {
    int record = 0;
    if (auto* score = Tovaro::LevelUp::LevelUpManager::GetScore("personal_challenge"))
        record = static_cast<int>(score->GetBestRecord());
    Tovaro::BaaS::UpdatePlayerDataRequest request;
    auto* node = CurrentCastleNode();
    request.Data.castle_node = node ? node->Name : std::string();
    request.Data.persoal_score = static_cast<float>(record);
    Log::Info("UpdatePlayerData:  castle_node={}, persoal_score={}", request.Data.castle_node, record);
    API::UpdatePlayerData(request, [](const Tovaro::BaaS::UpdatePlayerDataResult& result) {
        if (result.isError) {
            Log::Info("UpdatePlayerData.Error{}", Tovaro::BaaS::ErrorName(result.Error));
            return;
        }
        // The identity exists once a login has set it up.
        if (result.Player.Rank > 0 && NetworkHandler::Game::player().Id != 0)
            NetworkHandler::Game::player().Rank = result.Player.Rank;
    });
}

// ---------------------------------------------------------------- login

void GameManagerScript::OnLogin(const Tovaro::BaaS::LoginResult& result) {
    if (result.isError) {
        Log::Info("OnLogin error {}", Tovaro::BaaS::ErrorName(result.Error));
        return;
    }
    if (result.PlayerID.empty()) {
        Log::Warning("OnLogin.result.PlayerID is null");
        return;
    }
    if (result.BaseId.empty()) {
        Log::Warning("OnLogin.result.BaseIdis null");
        return;
    }
    if (auto* profile = HeaderProfile()) {
        // The text widget shapes what it is given, so it gets the logical name; it shapes
        // Arabic names and leaves Latin ones as they are, as Localize would.
        if (!result.DisplayName.empty())
            if (auto* name = profile->Name.Get()) name->SetText(result.DisplayName);
        FillImageSpriteFromURL(profile->Image, result.Avatar);
    }
    NetworkHandler::Player player;
    player.Avatar = result.Avatar;
    player.Id = ToInt(result.PlayerID);
    player.BaseId = ToInt(result.BaseId);
    player.Rank = result.Rank;
    player.DisplayName = result.DisplayName;
    NetworkHandler::Game::player() = player;
    RefreshHeaderCastleNumber();
    Log::Info("player.Id {}, BaseId {}", player.Id, player.BaseId);
    OnPlayerLogin.Invoke();
}

// ---------------------------------------------------------------- pictures

bool GameManagerScript::IsUsablePicture(std::string_view bytes) {
    return engine::ui::DecodePicture(std::as_bytes(std::span(bytes.data(), bytes.size()))).has_value();
}

void GameManagerScript::ShowAlternativeAvatar(engine::ui::Image& image) {
    // A logged-in player without a picture gets the face of the default set that their
    // id stands for, the same on every run.
    if (const int id = NetworkHandler::Game::player().Id; id != 0)
        image.SetPicture(Icons::Avatar(Icons::AvatarFor(std::to_string(id)), Widgets::AvatarPixels));
    else if (auto* objects = PermanentObjects::Instance.Get())
        image.SetPicture(objects->AlternativeAvatar);
    image.SetColor({255, 255, 255, 255});
}

void GameManagerScript::FillImageSpriteFromURL(engine::Handle<engine::ui::Image> imageObject, const std::string& url) {
    if (url.empty()) {
        if (auto* image = imageObject.Get()) ShowAlternativeAvatar(*image);
        return;
    }
    StartTask(DownloadPicture(std::move(imageObject), url));
}

engine::Task<> GameManagerScript::DownloadPicture(engine::Handle<engine::ui::Image> image, std::string url) {
    platform::HttpResponse response = co_await platform::HttpClient::Default().Download(
        url, std::chrono::seconds(AvatarDownloadSeconds));
    auto* target = image.Get();
    if (!target) co_return;
    const bool fetched = response.error.empty() && response.status >= 200 && response.status < 300;
    auto picture = engine::ui::DecodePicture(std::as_bytes(std::span(response.body.data(), response.body.size())));
    if (!fetched || !picture) {
        Log::Info("FillImageSpriteFromURL: no picture at {}{}",
                  url, (response.error.empty() ? " (status " + std::to_string(response.status) + ")" : " (" + response.error + ")"));
        ShowAlternativeAvatar(*target);
        co_return;
    }
    target->SetPicture(std::move(*picture));
    target->SetColor({255, 255, 255, 255});
}

// ---------------------------------------------------------------- gold and sharing

void GameManagerScript::rewardVideoOnSuccess() {
    const int amount = GameSettings::Get().VideoRewardGolds;
    if (auto* gold = Tovaro::Store::StoreManager::GetInventoryItem("gold")) gold->Increase(amount);
    if (auto* dialog = InfoDialog())
        dialog->SetText("تمت إضافة " + std::to_string(amount) + " دنانير إلى رصيدك بنجاح").Show();
}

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
    shareSuccess_ = SocialsManager::OnShareScreenshotSuccess.Add(
        [this](PlatformType type) { OnShareScreenshotSuccess(type); }, *this);
    shareFailed_ = SocialsManager::OnShareScreenshotFailed.Add(
        [this](PlatformType type, const std::string& message) { OnShareScreenshotFailed(type, message); }, *this);
    Log::Info("Let us share on facebook");
    SocialsManager::ShareScreenshot(PlatformType::Facebook);
}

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
    RemoveShareHandlers();
    auto* dialogs = DialogsUI::Instance.Get();
    if (!dialogs) return;
    dialogs->GetConfirmDialog()
        .SetText("حدثت مشكلة أثناء مشاركة النتيجة على حسابك على الفيسبوك, يمكنك المحاولة مرة أخرى")
        .SetGreenButtonText("إعادة المحاولة")
        .SetRedButtonText("إلغاء")
        .GreenButtonOnClick([] {
            if (auto* self = Instance.Get()) self->ShareScreenShotOnFacebook();
        })
        .Show();
}
