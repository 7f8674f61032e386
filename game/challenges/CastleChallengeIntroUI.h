#pragma once
// The castle challenge's intro panel: the castle's story, then a 3-2-1 countdown that
// starts the challenge by itself each time the panel opens.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Task.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/Text.h"

class CastleChallengeManager;

class CastleChallengeIntroUI : public engine::Component {
public:
    static constexpr int DescriptionCharsPerLine = 30;
    engine::Handle<CastleChallengeManager> Manager;
    engine::Handle<engine::ui::Text> IntroCastleDescription;
    engine::Handle<engine::ui::Text> CountDownText;
    engine::AudioClipRef CountDownSound;

    engine::Task<> StartQuizAfterWhile(float delay);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::TaskHandle countdown_;
};
