/*
 * Sends a friend invitation and turns the answer into gold or a retry dialog. A click runs
 * StartInvitationProgress, which listens to the shared SocialsManager events before it asks for
 * the invitation; whichever answer comes ends both subscriptions, and a retry goes through the
 * same start again.
 */
#include "game/market/MarketActionPackFacebook.h"

#include <string>

#include "game/market/MarketMessages.h"
#include "game/shell/GameSettings.h"
#include "game/ui/DialogsUI.h"
#include "modules/social/SocialsManager.h"
#include "modules/store/InventoryItem.h"
#include "platform/Log.h"

using Tovaro::Social::PlatformType;
using Tovaro::Social::SocialsManager;

void MarketActionPackFacebook::OnClick(engine::ui::Button& button) {
    button.OnClick.Add([this] { StartInvitationProgress(); }, *this);
}

void MarketActionPackFacebook::StopListening() {
    succeeded_.Disconnect();
    failed_.Disconnect();
}

void MarketActionPackFacebook::StartInvitationProgress() {
    // Drops the listeners of an earlier try, so that one success is paid once.
    StopListening();
    succeeded_ = SocialsManager::OnInvitationSuccess.Add(
        [this](PlatformType type, const std::string& requestId, const std::vector<std::string>& recipients) {
            OnInvitationSuccess(type, requestId, recipients);
        },
        *this);
    failed_ = SocialsManager::OnInvitationFailed.Add(
        [this](PlatformType type, const std::string& message) { OnInvitationFailed(type, message); }, *this);
    SocialsManager::Invite(PlatformType::Facebook, "أدعوك للعب فورنا", "يرجى الاختيار");
}

void MarketActionPackFacebook::OnInvitationSuccess(PlatformType, const std::string& requestId,
                                                   const std::vector<std::string>& recipients) {
    StopListening();
    platform::Log::Info("OnInvitationSuccess RequestId={}, Recipients.Count={}",
                        requestId, recipients.size());
    // A success without recipients pays nothing and shows no dialog.
    if (recipients.empty()) return;
    const auto n = static_cast<int32_t>(recipients.size());
    // With InvitationGolds at 5, three recipients give 3 * 5 = 15.
    const int32_t golds = n * GameSettings::Get().InvitationGolds;
    if (auto* info = MarketMessages::Info())
        info->SetTitle("تمت الدعوة بنجاح")
            .SetText("تمت دعوة " + std::to_string(n) + " من أصدقائك بنجاح، لقد حصلت على " + std::to_string(golds) +
                     " دينار")
            .Show();
    // Paid even when there is no dialog to announce it.
    if (auto* gold = MarketMessages::Golds()) gold->Increase(golds);
}

void MarketActionPackFacebook::OnInvitationFailed(PlatformType, const std::string& message) {
    StopListening();
    platform::Log::Info("OnInvitationFailed {}", message);
    auto* confirm = MarketMessages::Confirm();
    if (!confirm) return;
    // The dialog's callback can outlast this entry; the handle gives null then, where a captured
    // this would dangle.
    engine::Handle<MarketActionPackFacebook> self(this);
    confirm->SetText("حدثت مشكلة أثناء دعوة أصدقائك , يمكنك المحاولة مرة أخرى")
        .SetGreenButtonText("إعادة المحاولة")
        .GreenButtonOnClick([self] {
            if (auto* action = self.Get()) action->StartInvitationProgress();
        })
        .Show();
}
