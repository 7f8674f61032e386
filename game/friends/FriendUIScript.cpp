/*
 * Draws a friend's card and carries a challenge from the button press to the match. An available
 * friend is challenged after the player picks a type, an absent one can be sent an alert, and a
 * busy one gets nothing. Once the request is accepted by the server, a task and its reply handler
 * take turns asking for the friend's answer until it is final. veiled_ ties the shared loading
 * veil to this card, so each way out either lifts it or hands it to the match. Replies and dialog
 * buttons reach the card through handles, because it may be destroyed meanwhile.
 */
#include "game/friends/FriendUIScript.h"

#include <charconv>

#include "game/friends/FriendsSceneManage.h"
#include "game/shell/GameManagerScript.h"
#include "game/shell/GameSession.h"
#include "game/shell/PermanentObjects.h"
#include "game/social/ChallengesScript.h"
#include "game/ui/DialogsUI.h"
#include "modules/baas/API.h"
#include "modules/social/SocialsManager.h"
#include "platform/Log.h"

using Tovaro::BaaS::API;
using Tovaro::BaaS::Error;
using Tovaro::Social::PlatformType;
using Tovaro::Social::SocialsManager;
using platform::Log;

namespace {

// Gives 0 for empty or non-numeric text and for a number too large for an int, because from_chars
// then leaves value untouched. Digits before other characters still count: "12a" gives 12.
int ToInt(const std::string& text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

DialogsUI* Dialogs() { return DialogsUI::Instance.Get(); }

}  // namespace

// Called for new cards and again at each refresh of the list, so it sets every visible state anew.
// Opponent is replaced too, and the challenge button later acts on the state stored here.
void FriendUIScript::Draw(const Tovaro::BaaS::Friend& friendRecord, bool isNewCard) {
    Opponent = friendRecord;
    Id = ToInt(friendRecord.Id);
    // The text widget shapes an Arabic name itself (marks kept, Western digits) and leaves
    // a Latin one as written.
    if (auto* name = Fullname.Get()) name->SetText(friendRecord.DisplayName);
    auto* scene = FriendsSceneManage::Instance();
    engine::ui::Color online = scene ? scene->OnlineSprite : engine::ui::Color{56, 176, 88, 255};
    // Without the scene's colours, busy uses the same green as online; only the text and the
    // disabled button then tell them apart.
    engine::ui::Color busy = scene ? scene->BusySprite : online;
    engine::ui::Color offline = scene ? scene->OfflineSprite : engine::ui::Color{130, 138, 160, 255};
    std::string status;
    // Stays true for an offline friend, because pressing the button then offers to send an alert.
    // Only a busy friend disables it.
    bool canChallenge = true;
    engine::ui::Color badge = offline;
    if (friendRecord.isOnline && friendRecord.isAvailable) {
        badge = online;
        status = "متاح";
    } else if (friendRecord.isOnline) {
        badge = busy;
        status = "مشغول";
        canChallenge = false;
    } else {
        status = "آخر ظهور: " + GameManagerScript::PrintSince(friendRecord.lastActiveSince);
    }
    if (auto* image = StatusImage.Get()) image->SetColor(badge);
    if (auto* text = StatusText.Get()) text->SetText(status);
    if (auto* button = ChallangeButton.Get()) button->SetInteractable(canChallenge);
    // The picture is requested only when the card is created; refreshes keep the one already
    // there.
    if (isNewCard)
        if (auto* game = GameManagerScript::Instance.Get()) game->FillImageSpriteFromURL(Image, friendRecord.Avatar);
}

void FriendUIScript::SendChallenge() {
    if (Opponent.isOnline && Opponent.isAvailable) {
        if (auto* scene = FriendsSceneManage::Instance()) {
            // The choice is made later on the scene's panel, and the card may be gone by then.
            engine::Handle<FriendUIScript> self(this);
            scene->AskForChallengeType([self] {
                if (auto* card = self.Get()) card->SendChallengeAfterChoosingIsDouble();
            });
        }
        return;
    }
    if (Opponent.isOnline) return;  // busy in a match
    auto* dialogs = Dialogs();
    if (!dialogs) return;
    engine::Handle<FriendUIScript> self(this);
    dialogs->GetConfirmDialog()
        .SetText("صديقك حالياً غير متاح, هل ترغب بإرسال تنبيه له للدخول إلى التحدي؟")
        .SetGreenButtonText("إرسال تنبيه")
        .SetRedButtonText("إلغاء")
        .GreenButtonOnClick([self] {
            if (auto* card = self.Get()) card->SendNotification();
        })
        .Show();
}

// Also the retry path from ShowRejection. The type is read from the scene, where the last choice
// is kept, so a retry repeats a double challenge as double without asking again.
void FriendUIScript::SendChallengeAfterChoosingIsDouble() {
    auto* scene = FriendsSceneManage::Instance();
    const bool isDouble = scene && scene->AskingDoubleChallenge;
    // Set on both branches, so a factor of 2 left from an earlier double challenge does not carry
    // over into a normal one.
    if (auto* session = GameSession::Current()) session->PrizeMultiplyFactor = isDouble ? 2 : 1;
    Tovaro::BaaS::SendPlayerChallengeRequest request;
    request.PlayerId = std::to_string(Id);
    request.IsDouble = isDouble;
    engine::Handle<FriendUIScript> self(this);
    API::SendPlayerChallenge(request, [self](const Tovaro::BaaS::SendPlayerChallengeResult& result) {
        if (auto* card = self.Get()) card->OnSendSuccess(result);
    });
    PermanentObjects::ShowLoading();
    veiled_ = true;
}

// Hides the veil only if this card put it up, so destroying an idle card leaves a veil shown by
// something else alone.
void FriendUIScript::LiftVeil() {
    if (!veiled_) return;
    veiled_ = false;
    PermanentObjects::HideLoading();
}

void FriendUIScript::OnDestroy() {
    // Leaving the scene while the friend's answer is awaited must not leave the veil up.
    LiftVeil();
}

// A sent request is only the start of the wait, so on success the veil stays up. On an error it
// comes down, and only a version mismatch is explained, with ErrorParameter telling which of the
// two players must update.
void FriendUIScript::OnSendSuccess(const Tovaro::BaaS::SendPlayerChallengeResult& result) {
    if (!result.isError) {
        StartWaitingForResponse();
        return;
    }
    LiftVeil();
    if (result.ErrorType != "groups_mismatch") return;
    auto* dialogs = Dialogs();
    if (!dialogs) return;
    auto& dialog = dialogs->GetInfoDialog();
    if (result.ErrorParameter == "friend_group")
        dialog.SetTitle("تحديث نسخة صديقك").SetText("يجب على صديقك تحديث اللعبة إلى آخر إصدار حتى يستطيع اللعب معك");
    else
        dialog.SetTitle("تحديث نسختكم").SetText("يجب عليك تحديث اللعبة إلى آخر إصدار حتى تستطيع تحدي صديقك");
    dialog.Show();
}

void FriendUIScript::StartWaitingForResponse() {
    // Ends any earlier wait first, so one card does not run two polling tasks side by side.
    waiting_.Stop();
    waiting_ = StartTask(CheckForChallenegeResponse());
}

// One round of polling. The task ends after sending its question; OnChallengeResponseResult starts
// the next round if the answer is still open. The session is checked at the start of each round,
// before the wait, so a crossing challenge from this friend ends the polling.
engine::Task<> FriendUIScript::CheckForChallenegeResponse() {
    // The friend challenged us at the same moment: join that challenge at once.
    if (auto* session = GameSession::Current(); session && session->GotChallengerData &&
                                                session->GotChallengerData->Id == std::to_string(Id)) {
        // Copied out of the session because entering the match may clear GotChallengerData, which
        // would leave a reference to it dangling.
        const Tovaro::BaaS::player challenger = *session->GotChallengerData;
        veiled_ = false;  // the way into the match lifts it
        ChallengesScript::GoToFriendChallenge(challenger);
        co_return;
    }
    co_await engine::Wait(ResponsePollSeconds);
    Tovaro::BaaS::GetPlayerChallengeStatusRequest request;
    request.PlayerId = std::to_string(Id);
    engine::Handle<FriendUIScript> self(this);
    API::GetPlayerChallengeStatus(request, [self](const Tovaro::BaaS::GetPlayerChallengeStatusResult& result) {
        if (auto* card = self.Get()) card->OnChallengeResponseResult(result);
    });
}

// Sorts the reply into asking again, entering the match, or telling the player it failed. A
// pending status or a lost connection leads to another round; any other error counts as no answer,
// the same as an expired request. A status outside the four named here just lifts the veil.
void FriendUIScript::OnChallengeResponseResult(const Tovaro::BaaS::GetPlayerChallengeStatusResult& result) {
    bool poll = false;
    bool noAnswer = false;
    if (result.isError) {
        poll = result.Error == Error::InternetConnection;
        noAnswer = !poll;
    } else if (result.Status == "pending") {
        Log::Info("pending");
        poll = true;
    } else if (result.Status == "expired") {
        Log::Info("expired");
        noAnswer = true;
    } else if (result.Status == "accept") {
        veiled_ = false;  // the way into the match lifts it
        ChallengesScript::GoToFriendChallenge(Opponent);
        Log::Info("accepted");
    } else if (result.Status == "reject") {
        ShowRejection("تم رفض طلب التحدي هذه المرة, يمكنك المحاولة مرةً أخرى");
        Log::Info("rejected");
    }
    // The veil over the wait says when the status is being asked again after a lost line.
    if (veiled_) PermanentObjects::ShowRetrying(result.isError && poll);
    if (poll) {
        StartWaitingForResponse();
        return;
    }
    // After an accepted challenge this does nothing, since veiled_ was cleared above and the veil
    // now belongs to the way into the match.
    LiftVeil();
    if (noAnswer) ShowRejection("لم يتجاوب صديقك مع طلب التحدي, يمكنك المحاولة مرةً أخرى");
}

// Shared by a refusal and by a missing answer; only the text differs. The green button sends the
// same challenge again.
void FriendUIScript::ShowRejection(const std::string& text) {
    auto* dialogs = Dialogs();
    if (!dialogs) return;
    engine::Handle<FriendUIScript> self(this);
    dialogs->GetConfirmDialog()
        .SetText(text)
        .SetGreenButtonText("مرةً أخرى")
        .SetRedButtonText("إلغاء")
        .GreenButtonOnClick([self] {
            if (auto* card = self.Get()) card->SendChallengeAfterChoosingIsDouble();
        })
        .Show();
}

// The outcome decides what is offered: "not_valid" and "failed" are reported as final, while other
// errors give a button that calls this method again.
void FriendUIScript::SendNotification() {
    Tovaro::BaaS::NotifyFriendRequest request;
    request.PlayerId = Id;
    engine::Handle<FriendUIScript> self(this);
    API::NotifyFriend(request, [self](const Tovaro::BaaS::NotifyFriendResult& result) {
        // The dialogs are looked up when the reply arrives, not when the request is sent, since
        // they may have changed in between.
        auto* dialogs = Dialogs();
        if (!dialogs) return;
        if (!result.isError) {
            dialogs->GetInfoDialog()
                .SetTitle("تم الإرسال  بنجاح")
                .SetText("تم تنبيه صديقك بوجود تحدي جديد بانتظاره، الرجاء الانتظار قليلاً")
                .Show();
        } else if (result.ErrorType == "not_valid" || result.ErrorType == "failed") {
            dialogs->GetInfoDialog()
                .SetTitle("فشل في التنبيه")
                .SetText("حدثت مشكلة أثناء تنبيه صديقك، إما أنه قام بتعطيل التنبيهات، أو أنه أزال اللعبة من الجهاز")
                .Show();
        } else {
            dialogs->GetConfirmDialog()
                .SetText("حدثت مشكلة أثناء تنبيه صديقك، هل ترغب بإعادة المحاولة؟")
                .SetGreenButtonText("إعادة المحاولة")
                .GreenButtonOnClick([self] {
                    if (auto* card = self.Get()) card->SendNotification();
                })
                .Show();
        }
    });
}

void FriendUIScript::SendFacebookNotification() {
    auto* dialogs = Dialogs();
    if (!SocialsManager::IsLoggedIn(PlatformType::Facebook)) {
        if (dialogs) dialogs->GetInfoDialog().SetText("لإرسال إشعار, يجب عليك تسجيل الدخول عبر الفيسبوك أولاً").Show();
        return;
    }
    // A second press before the first reply would otherwise leave two pairs of handlers and show
    // the result twice.
    RemoveAppRequestHandlers();
    // Both handlers are in place before AppRequest is called, so a reply that comes back at once
    // is not missed.
    appRequestSuccess_ = SocialsManager::OnAppRequestSuccess.Add(
        [this](PlatformType type, const std::string& id, const std::vector<std::string>& to) {
            OnAppRequestSuccess(type, id, to);
        });
    appRequestFailed_ = SocialsManager::OnAppRequestFailed.Add(
        [this](PlatformType type, const std::string& message) { OnAppRequestFailed(type, message); });
    SocialsManager::AppRequest(PlatformType::Facebook, "أدعوك للتحدي", std::vector<std::string>{Opponent.ProfileId},
                               "إرسال التحدي");
}

// The events belong to SocialsManager and not to this card. Either outcome must therefore remove
// both handlers, or the card would also react to a later request sent from another one.
void FriendUIScript::RemoveAppRequestHandlers() {
    appRequestSuccess_.Disconnect();
    appRequestFailed_.Disconnect();
}

void FriendUIScript::OnAppRequestSuccess(PlatformType, const std::string&, const std::vector<std::string>& recipients) {
    RemoveAppRequestHandlers();
    // An empty list means the request reached nobody, so no success message is shown.
    if (recipients.empty()) return;
    if (auto* dialogs = Dialogs())
        dialogs->GetInfoDialog().SetTitle("تم الإرسال  بنجاح").SetText("تم إرسال طلب تحدي إلى صديقك بنجاح").Show();
}

void FriendUIScript::OnAppRequestFailed(PlatformType, const std::string&) {
    RemoveAppRequestHandlers();
    auto* dialogs = Dialogs();
    if (!dialogs) return;
    // Trying again goes through SendFacebookNotification from the top, which repeats the login
    // check and adds fresh handlers.
    engine::Handle<FriendUIScript> self(this);
    dialogs->GetConfirmDialog()
        .SetText("حدثت مشكلة أثناء إرسال طلب التحدي , يمكنك المحاولة مرة أخرى")
        .SetGreenButtonText("إعادة المحاولة")
        .GreenButtonOnClick([self] {
            if (auto* card = self.Get()) card->SendFacebookNotification();
        })
        .Show();
}
