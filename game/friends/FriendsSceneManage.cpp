/*
 * Keeps the friends list loaded and current while its scene is open. GetFriends asks for the list,
 * onGotFriends draws it or counts a failure, and PlanGetFriends schedules the next request, so
 * these three form a loop that stops only after too many failures or with the scene. Cards are
 * found again by friend id and redrawn in place. The scene also asks for the challenge type on
 * behalf of a card and keeps the choice in AskingDoubleChallenge, which the card reads afterwards.
 */
#include "game/friends/FriendsSceneManage.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/SceneManager.h"
#include "game/friends/FriendUIScript.h"
#include "game/shell/GameManagerScript.h"
#include "engine/ui/Text.h"
#include "game/shell/PermanentObjects.h"
#include "game/shell/SceneLoader.h"
#include "game/social/ChallengesScript.h"
#include "game/ui/BackButtonPress.h"
#include "game/ui/DialogsUI.h"
#include "modules/baas/API.h"
#include "modules/social/SocialsManager.h"
#include "platform/Log.h"

using Tovaro::BaaS::API;
using Tovaro::BaaS::Error;
using Tovaro::Social::PlatformType;
using Tovaro::Social::SocialsManager;

namespace {

// Unreadable or too large ids become 0, since from_chars does not write value on failure.
// FriendUIScript derives its Id in the same way, which CardOf depends on.
int ToInt(const std::string& text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

void SetActive(const engine::Handle<engine::GameObject>& o, bool on) {
    if (auto* object = o.Get()) object->SetActive(on);
}

}  // namespace

// Searches the loaded scenes at each call and gives null outside the friends scene or without an
// engine, so callers must test the result.
FriendsSceneManage* FriendsSceneManage::Instance() {
    engine::Engine* e = engine::Engine::Current();
    return e ? e->Scenes().FindComponent<FriendsSceneManage>() : nullptr;
}

void FriendsSceneManage::Awake() {
    BackButtonPress::OnBackPress.Add([] { SceneLoader::GoToMainScene(); }, *this);
    // A friend list the social network could not give never reaches onGotFriends: count
    // it as a failed request, so the list is asked for again instead of loading forever.
    SocialsManager::OnGetFriendsFailed.Add(
        [this](PlatformType type, const std::string&) {
            // The event is shared by all platforms; failures of the others say nothing about this
            // list.
            if (type != PlatformType::Facebook) return;
            Tovaro::BaaS::GetFriendsResult failed;
            failed.isError = true;
            failed.Error = Error::Unkonw;
            onGotFriends(failed);
        },
        *this);
    if (auto* panel = ChallengeTypePanel.Get()) panel->Hide();
}

void FriendsSceneManage::Start() {
    // Without a Facebook login there is no list to show. Returning here, before GetFriends, keeps
    // the request loop from starting while the main scene loads.
    if (!GameManagerScript::IsConnectedToFacebook()) {
        platform::Log::Info("Not logged in to facebook, go to main scene");
        SetActive(FetchingFriendsObject, false);
        SetActive(NoFriendsFoundObject, false);
        SetActive(FriendsListObject, false);
        SceneLoader::GoToMainScene();
        return;
    }
    if (auto* objects = PermanentObjects::Instance.Get())
        if (auto* footer = objects->Footer.Get()) footer->ShowHomeButton();
    SetActive(FetchingFriendsObject, true);
    SetActive(NoFriendsFoundObject, false);
    SetActive(FriendsListObject, false);
    GetFriends();
    if (auto* poller = ChallengesScript::Instance()) poller->StartCheckingForChallenges(1);
}

void FriendsSceneManage::GetFriends() {
    Tovaro::BaaS::GetFriendsRequest request;
    request.SceneBased = true;
    // The list through the social network is not bound to the scene: the reply must find
    // this controller still alive.
    engine::Handle<FriendsSceneManage> self(this);
    API::GetAllFriends(request, [self](const Tovaro::BaaS::GetFriendsResult& result) {
        if (auto* scene = self.Get()) scene->onGotFriends(result);
    });
}

// Handles both the server's reply and the failure built in Awake, so both share one count of
// trials. A success resets that count, which means only failures in a row add up.
void FriendsSceneManage::onGotFriends(const Tovaro::BaaS::GetFriendsResult& result) {
    if (result.isError) {
        ++GetFriendsTrials;
        const int limit = result.Error == Error::ServiceNotAvailable ? ServiceErrorTrials : OtherErrorTrials;
        // The limit is the number of silent retries: with a limit of 3, failures one to three are
        // tried again and the fourth opens the dialog. Nothing is planned after that, so the loop
        // rests until the player asks for a retry.
        if (GetFriendsTrials > limit) {
            ShowListError(result.Error);
            return;
        }
        // Still waiting for the first list: its line says it is being asked again.
        if (auto* fetching = FetchingFriendsObject.Get(); fetching && fetching->ActiveSelf())
            if (auto* line = fetching->GetComponent<engine::ui::Text>())
                line->SetText(std::string(PermanentObjects::RetryingCaption));
        PlanGetFriends(RetrySeconds);
        return;
    }
    GetFriendsTrials = 0;
    auto* list = FriendsListObject.Get();
    if (!list) return;
    SetActive(FetchingFriendsObject, false);
    if (result.Friends.empty()) {
        SetActive(NoFriendsFoundObject, true);
        list->SetActive(false);
    } else {
        SetActive(NoFriendsFoundObject, false);
        list->SetActive(true);
        for (const auto& f : result.Friends) {
            // A friend already on the list keeps the card and its place; redrawing it instead of
            // making a new one also preserves a challenge it is waiting on.
            if (auto* card = CardOf(ToInt(f.Id))) {
                card->Draw(f, false);
                continue;
            }
            if (!FriendCardTemplate) break;
            // New cards hang from the top edge and are stacked downwards. With FriendsUIOffset at
            // 0 and a CardHeight of 100, three cards land at 0, -100 and -200. The offset is kept
            // between refreshes, so friends found later go below the existing cards.
            auto& object = list->CreateChild("Friend_" + f.Id);
            auto& rect = object.AddComponent<engine::ui::RectTransform>();
            rect.SetAnchors({0, 1}, {1, 1})
                .SetPivot({0.5f, 1})
                .SetSizeDelta({0, CardHeight})
                .SetAnchoredPosition({0, FriendsUIOffset})
                .SetLocalScale({1, 1});
            FriendCardTemplate(object).Draw(f, true);
            FriendsUIOffset -= CardHeight;
        }
        // The offset is negative after stacking, so its absolute value is the height of the
        // content: -300 after three cards of 100 gives 300.
        if (auto* rect = list->GetComponent<engine::ui::RectTransform>())
            rect->SetSizeDelta({rect->SizeDelta().x, std::fabs(FriendsUIOffset)});
    }
    PlanGetFriends(RefreshSeconds);
}

void FriendsSceneManage::ShowListError(Error error) {
    auto* dialogs = DialogsUI::Instance.Get();
    if (!dialogs) return;
    auto& dialog = dialogs->GetConfirmDialog();
    if (error == Error::InternetConnection)
        dialog.SetTitle("فشل في الاتصال").SetText("الرجاء التحقق من اتصالك بالانترنت ثم المحاولة مرةً أخرى");
    else
        dialog.SetTitle("خلل").SetText("حدث خلل أثناء جلب البيانات من السيرفر, يمكنك المحاولة مرةً أخرى بعد قليل");
    // The dialog may outlive the scene, so the retry button checks through the handle.
    engine::Handle<FriendsSceneManage> self(this);
    dialog.SetGreenButtonText("أعد المحاولة")
        .SetRedButtonText("العودة")
        .GreenButtonOnClick([self] {
            if (auto* scene = self.Get()) scene->retryGetFriends();
        })
        .RedButtonOnClick([] { SceneLoader::GoToMainScene(); })
        .Show();
}

// Starts the count from zero, so a retry by the player gets the full number of silent trials
// again.
void FriendsSceneManage::retryGetFriends() {
    GetFriendsTrials = 0;
    GetFriends();
}

void FriendsSceneManage::PlanGetFriends(double delay) {
    // Replaces a request already planned, so two replies close together do not leave two loops
    // running.
    planned_.Stop();
    planned_ = StartTask(GetFriendsAfterWhile(delay));
}

engine::Task<> FriendsSceneManage::GetFriendsAfterWhile(double delay) {
    co_await engine::Wait(delay);
    // The task dies with the scene object, so it still exists here.
    GetFriends();
}

// A linear search over the list's children; those without a FriendUIScript are skipped, and null
// tells onGotFriends to create a card.
FriendUIScript* FriendsSceneManage::CardOf(int id) const {
    auto* list = FriendsListObject.Get();
    if (!list) return nullptr;
    for (std::size_t i = 0; i < list->ChildCount(); ++i)
        if (auto* card = list->Child(i)->GetComponent<FriendUIScript>(); card && card->Id == id) return card;
    return nullptr;
}

// Returns at once; action runs later, when a button is pressed, and not at all if there is no
// panel. The caller must not expect an answer on return.
void FriendsSceneManage::AskForChallengeType(std::function<void()> action) {
    auto* panel = ChallengeTypePanel.Get();
    if (!panel) return;
    // Show has to come before the handlers are added below, because it clears both buttons.
    panel->Show();
    engine::Handle<FriendsSceneManage> self(this);
    auto choose = [self, action](bool isDouble) {
        return [self, action, isDouble] {
            auto* scene = self.Get();
            if (!scene) return;
            if (auto* p = scene->ChallengeTypePanel.Get()) p->Hide();
            // Stored before action runs, because SendChallengeAfterChoosingIsDouble reads the flag
            // from the scene instead of receiving it as an argument.
            scene->AskingDoubleChallenge = isDouble;
            if (action) action();
        };
    };
    if (auto* normal = panel->NormalChallange.Get()) normal->OnClick.Add(choose(false), *panel);
    if (auto* twice = panel->DoubleChallange.Get()) twice->OnClick.Add(choose(true), *panel);
}

void FriendsSceneManage::ShowDescription() {
    auto* dialogs = DialogsUI::Instance.Get();
    if (!dialogs) return;
    dialogs->GetInfoDialog()
        .SetTitle("تحدي الأصدقاء")
        .SetText("اختر التحدي بعشر أسئلة مع أحد أصدقائك المتصلين باللعبة وستحصل على دنانير بعدد اجاباتك الصحيحة وسيفقد "
                 "الخاسر دنانير بعدد اجاباته الخاطئة مع وجود تحديث دائم لنتيجة التحديات بينكم في كل مرة",
                 // Longer lines, as the map's description has, so the text fits under the title.
                 35)
        .Show();
}
