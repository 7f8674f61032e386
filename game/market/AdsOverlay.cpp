/*
 * Build lays the panel out once and leaves it hidden. From then on Update polls the sandbox
 * service's current show each frame, switches the panel to match and fills in the texts. Closing
 * runs the other way: the button and the back key both call CloseAd, which only tells the service,
 * and the panel disappears when a later Update finds no show.
 */
#include "game/market/AdsOverlay.h"

#include <cmath>

#include "engine/GameObject.h"
#include "game/ui/BackKey.h"
#include "game/ui/Widgets.h"

using namespace engine::ui;

AdsOverlay& AdsOverlay::Build(engine::GameObject& host) {
    Widgets::Layer(host, Widgets::AdsOrder);
    // The component sits on the host and not on the panel, so hiding the panel does not stop the
    // Update that has to bring it back.
    auto& overlay = host.AddComponent<AdsOverlay>();
    auto& panel = Widgets::Panel(host, "AdOverlay", {6, 8, 20, 250}, 0);
    panel.GetComponent<RectTransform>()->Stretch();
    auto& title = Widgets::Label(panel, "AdTitle", "إعلان تجريبي", style::kFontTitle, style::kGold);
    title.SetBold(true).SetAlignment(HAlign::Center);
    title.Owner().GetComponent<RectTransform>()->Place({0.5f, 0.5f}, {460, 60}, {0, 200});
    auto& count = Widgets::Label(panel, "AdCountdown", "", 96, style::kText);
    count.SetBold(true).SetAlignment(HAlign::Center);
    count.Owner().GetComponent<RectTransform>()->Place({0.5f, 0.5f}, {300, 140}, {0, 40});
    auto& hint = Widgets::Label(panel, "AdHint", "", style::kFontBody, style::kTextMuted);
    hint.SetWrap(true).SetAlignment(HAlign::Center);
    hint.Owner().GetComponent<RectTransform>()->Place({0.5f, 0.5f}, {460, 90}, {0, -90});
    auto& close = Widgets::Button(panel, "CloseAd", "إغلاق", style::kDanger);
    close.Owner().GetComponent<RectTransform>()->Place({0.5f, 0}, {260, style::kButtonHeight}, {0, 120});
    close.OnClick.Add([&overlay] { overlay.CloseAd(); }, overlay);
    overlay.Panel = panel.GetHandle();
    overlay.Countdown = engine::Handle<Text>(count);
    overlay.Hint = engine::Handle<Text>(hint);
    overlay.CloseButton = engine::Handle<engine::ui::Button>(close);
    panel.SetActive(false);
    return overlay;
}

// Null when there is no service or it is of another kind; callers take that as no ad running. The
// service is looked up on every call because ConfigureSandboxAds can install a new one.
std::shared_ptr<platform::ads::SandboxAdService> AdsOverlay::Sandbox() const {
    return std::dynamic_pointer_cast<platform::ads::SandboxAdService>(platform::ads::AdService::Current());
}

void AdsOverlay::Awake() {
    Instance.Set(*this);
    // The back key while an ad covers the game belongs to the ad, as on a phone where the
    // ad runs in a screen of its own: it closes the ad.
    BackKey::Get().OnAdBack.Add(
        [this](BackPress& press) {
            // A press that something else has taken, or that comes with no ad up, is left
            // untouched for the other listeners. Otherwise it is marked as taken before the ad
            // closes, so that one press does not also act on the game beneath.
            if (press.taken || !IsShowingAd()) return;
            press.taken = true;
            CloseAd();
        },
        *this);
}

void AdsOverlay::OnDestroy() {
    Instance.Clear(*this);
}

bool AdsOverlay::IsShowingAd() const {
    auto s = Sandbox();
    return s && s->CurrentShow().has_value();
}

void AdsOverlay::CloseAd() {
    if (auto s = Sandbox()) s->CloseAd();
}

void AdsOverlay::Update(float) {
    // The local pointer keeps the service alive while show points into it.
    auto sandbox = Sandbox();
    const auto* show = sandbox && sandbox->CurrentShow() ? &*sandbox->CurrentShow() : nullptr;
    // Calls SetActive only when the state changes, not every frame.
    if (auto* panel = Panel.Get(); panel && panel->ActiveSelf() != (show != nullptr)) panel->SetActive(show != nullptr);
    if (!show) return;
    const bool rewarded = show->unit == platform::ads::AdUnit::RewardedVideo;
    // Rounding up keeps a started second on screen: 4.2 left reads 5 and 0.3 reads 1, so the count
    // does not reach 0 while time remains.
    if (auto* c = Countdown.Get())
        c->SetText(show->completed ? "تم" : std::to_string(static_cast<int>(std::ceil(show->remaining))));
    if (auto* h = Hint.Get()) {
        // An interstitial has no hint until it has finished, as it pays nothing; a rewarded video
        // first says to watch to the end, then that the reward is earned and the ad can be closed.
        if (!rewarded) h->SetText(show->completed ? "انتهى الإعلان" : "");
        else h->SetText(show->completed ? "حصلت على المكافأة، يمكنك الإغلاق الآن"
                                        : "شاهد الإعلان حتى النهاية لتحصل على المكافأة");
    }
}
