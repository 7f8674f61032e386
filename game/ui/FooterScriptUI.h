#pragma once
// The persistent footer: home, market, settings and free gold. Home and free gold share
// one place, so exactly one of them is visible; the free-gold button is usable only
// while a rewarded video is ready.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Task.h"
#include "game/ui/FooterButtonUI.h"

class FooterScriptUI : public engine::Component {
public:
    // The one name of the free gold, and what a tap on its greyed-out button says.
    static constexpr const char* FreeGoldsTitle = "دنانير مجانية";
    static constexpr const char* VideoLoadingText = "الفيديو قيد التحميل، حاول مرة أخرى بعد لحظات";

    engine::Handle<FooterButtonUI> Home;
    engine::Handle<FooterButtonUI> Market;
    engine::Handle<FooterButtonUI> Settings;
    engine::Handle<FooterButtonUI> FreeGoldsButton;

    void ShowFreeGoldsButton();
    void ShowHomeButton();
    // The free-gold button's handler.
    void GetFreeGolds();

protected:
    void Awake() override;

private:
    void WaitForRewardedVideo();
    engine::Task<> EnableFreeGoldsWhenReady();
    engine::TaskHandle waiting_;
};
