#pragma once
// The intro scene's controller: keeps the named start-up steps and moves the progress bar
// towards the share that is done, never faster than progressSpeed. When the bar is full
// the intro's own objects go and the main scene, loaded beside it, is left on screen.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/SceneInstance.h"
#include "engine/ui/Bar.h"
#include "engine/ui/Text.h"
#include "game/shell/RetryingCaption.h"

class GameInitializer;

class IntroSceneManager : public engine::Component {
public:
    static constexpr engine::SceneInstance<IntroSceneManager> Instance{};

    engine::Handle<engine::ui::Bar> progressSlider;
    // The bar's value in figures beside it, when the scene has such a label.
    engine::Handle<engine::ui::Text> progressText;
    // The line under the bar: what start-up is doing, or that a failed request is about
    // to be tried again.
    engine::Handle<engine::ui::Text> loadingText;
    bool retrying = false;
    static constexpr std::string_view LoadingCaption = "جاري التحميل...";
    static constexpr std::string_view RetryingCaption = kRetryingCaption;
    // Step name -> done, in the order the steps were registered (the watchdog reports
    // them in that order).
    std::vector<std::pair<std::string, bool>> progressSteps;
    float realProgress = 0;   // percent the bar moves towards
    float progressSpeed = 45;  // percent per second
    std::vector<engine::Handle<engine::GameObject>> DestroyOnUnload;
    // Templates of the three persistent groups.
    std::string PermanentBackground;
    std::string PermanentObjects;
    std::string PermanentDialogs;
    bool isGoingToMain = false;
    // The start-up driver of this scene: the intro registers its steps, hands it the
    // templates, follows its signals and tells it when start-up has ended.
    engine::Handle<GameInitializer> Initializer;

    // The bar never shows less than this, so the player sees that something is going on.
    static constexpr float MinimumShownProgress = 3;

    void registerProgressStep(std::string key);
    // Unknown names are logged and change nothing.
    void progressStepIsDone(std::string_view key);
    void drawProgress();
    void GoToMainScene();
    void ShowRetrying(bool on);

    bool IsStepDone(std::string_view key) const;
    std::vector<std::string> StepsNotDone() const;

protected:
    void Awake() override;
    void Update(float dt) override;
    void OnDestroy() override;

private:
    std::vector<engine::ScopedConnection> initializer_;
};
