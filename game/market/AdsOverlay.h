#pragma once
// The full-screen face of an ad shown by the sandbox ad service: a dark layer over
// everything with the ad's countdown and a close button. It follows the service's
// running show every frame; with a real service (which draws its own ads) it stays hidden.
#include <memory>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/SceneInstance.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/ads/SandboxAdService.h"

class AdsOverlay : public engine::Component {
public:
    // Makes host a top layer carrying the overlay.
    static AdsOverlay& Build(engine::GameObject& host);

    engine::Handle<engine::GameObject> Panel;
    engine::Handle<engine::ui::Text> Countdown;
    engine::Handle<engine::ui::Text> Hint;
    engine::Handle<engine::ui::Button> CloseButton;

    static constexpr engine::SceneInstance<AdsOverlay> Instance{};

    // The close button: ends the running ad.
    void CloseAd();
    bool IsShowingAd() const;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update(float dt) override;

private:
    std::shared_ptr<platform::ads::SandboxAdService> Sandbox() const;
};
