/*
 * Turns the start-up driver's step signals into a smoothly moving bar and ends the intro when that
 * bar is full. A finished step only recomputes realProgress, the target; Update then moves the bar
 * towards it frame by frame, and the bar's own value, not the step count, decides when
 * GoToMainScene runs. That method stops following the driver, tells it start-up has ended and
 * makes the main scene the active one.
 */
#include "game/shell/IntroSceneManager.h"

#include <algorithm>

#include "engine/Engine.h"
#include "game/shell/GameInitializer.h"
#include "game/shell/SceneLoader.h"
#include "platform/Log.h"

using platform::Log;

void IntroSceneManager::Awake() {
    Instance.Set(*this);
    // Before any component starts, so the driver's first steps are seen.
    GameInitializer* initializer = Initializer.Get();
    if (!initializer) return;
    // The steps are registered before the driver's signals are connected, because
    // progressStepIsDone drops a name it does not find in the list.
    for (std::string_view step : GameInitializer::Steps) registerProgressStep(std::string(step));
    initializer->PermanentBackground = PermanentBackground;
    initializer->PermanentObjects = PermanentObjects;
    initializer->PermanentDialogs = PermanentDialogs;
    initializer_.emplace_back(initializer->OnStepDone.Add([this](std::string_view key) { progressStepIsDone(key); }));
    initializer_.emplace_back(initializer->OnRetrying.Add([this](bool on) { ShowRetrying(on); }));
}

void IntroSceneManager::OnDestroy() {
    Instance.Clear(*this);
}

// Registering a name again puts it back to not done and keeps its place, so a step counts once in
// the total.
void IntroSceneManager::registerProgressStep(std::string key) {
    for (auto& [name, done] : progressSteps)
        if (name == key) {
            done = false;
            return;
        }
    progressSteps.emplace_back(std::move(key), false);
}

void IntroSceneManager::progressStepIsDone(std::string_view key) {
    auto it = std::find_if(progressSteps.begin(), progressSteps.end(), [&](const auto& s) { return s.first == key; });
    if (it == progressSteps.end()) {
        Log::Warning("IntroSceneManager: no start-up step named \"{}\"", key);
        return;
    }
    it->second = true;
    drawProgress();
}

bool IntroSceneManager::IsStepDone(std::string_view key) const {
    for (const auto& [name, done] : progressSteps)
        if (name == key) return done;
    return false;
}

std::vector<std::string> IntroSceneManager::StepsNotDone() const {
    std::vector<std::string> names;
    for (const auto& [name, done] : progressSteps)
        if (!done) names.push_back(name);
    return names;
}

// Sets the target and leaves the bar to Update, except with no steps, where the division by n has
// to be avoided. Whole-number division rounds down: 1 of 7 steps gives 14, 2 of 7 gives 28.
void IntroSceneManager::drawProgress() {
    const int n = static_cast<int>(progressSteps.size());
    if (n == 0) {
        if (auto* bar = progressSlider.Get()) bar->SetValue(0);
        return;
    }
    const int d = static_cast<int>(std::count_if(progressSteps.begin(), progressSteps.end(),
                                                 [](const auto& s) { return s.second; }));
    realProgress = static_cast<float>(d * 100 / n);
    if (d == n) realProgress = 100;
}

void IntroSceneManager::Update(float dt) {
    if (isGoingToMain) return;
    if (realProgress <= MinimumShownProgress) realProgress = MinimumShownProgress;
    auto* bar = progressSlider.Get();
    if (!bar) return;
    if (bar->Value() < bar->Max()) {
        // At 45 percent per second a frame of 0.1 s moves the bar by at most 4.5. A negative dt
        // counts as 0, and a target below the present value is ignored, so the bar does not run
        // backwards here.
        const float step = progressSpeed * std::max(dt, 0.0f);
        const float target = std::min(realProgress, bar->Max());
        if (bar->Value() < target) bar->SetValue(std::min(target, bar->Value() + step));
    }
    if (auto* text = progressText.Get()) {
        const std::string shown = std::to_string(static_cast<int>(bar->Value())) + "%";
        // The label is set again only when the whole percent has changed, not on every frame.
        if (text->Logical() != shown) text->SetText(shown);
    }
    if (bar->Value() >= bar->Max()) GoToMainScene();
}

void IntroSceneManager::ShowRetrying(bool on) {
    retrying = on;
    if (auto* text = loadingText.Get()) text->SetText(std::string(on ? RetryingCaption : LoadingCaption));
}

void IntroSceneManager::GoToMainScene() {
    if (isGoingToMain) return;
    engine::Engine& engine = GetEngine();
    for (auto& object : DestroyOnUnload)
        if (auto* o = object.Get()) engine.Destroy(*o);
    DestroyOnUnload.clear();
    // Set before the main scene is looked up, so Update stops at its first line from now on and a
    // missing main scene is logged once instead of on every frame.
    isGoingToMain = true;

    // Start-up's driver keeps the social-network login handlers for the rest of the run:
    // it leaves the intro scene before that scene is dropped.
    initializer_.clear();
    if (auto* initializer = Initializer.Get()) initializer->OnStartupEnded();
    auto& scenes = engine.Scenes();
    const std::string intro(SceneLoader::Intro);
    if (scenes.FindScene(SceneLoader::Main)) {
        // The main scene becomes active before the intro is unloaded, so the active scene is not
        // the one being dropped.
        scenes.SetActiveScene(SceneLoader::Main);
        if (scenes.FindScene(intro)) (void)scenes.UnloadScene(intro);
    } else {
        Log::Error("IntroSceneManager: the main scene is not loaded; staying in the intro scene");
    }
}
