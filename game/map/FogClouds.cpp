/*
 * Keeps a pool of clouds drifting over its area. Start makes twice the clouds it shows, and the
 * interval task then adds one at a time at the left edge. ShowClouds takes hidden clouds from the
 * pool first and makes new ones only when these run out.
 */
#include "game/map/FogClouds.h"

#include "engine/Engine.h"
#include "engine/ui/RectTransform.h"
#include "game/map/MapCloud.h"

namespace {

engine::Random* Rng() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? &engine->Rng() : nullptr;
}

}  // namespace

// Without a RectTransform the size keeps its earlier values.
void FogClouds::ReadSize() {
    if (auto* rect = Owner().GetComponent<engine::ui::RectTransform>()) {
        const engine::ui::RectF r = rect->ScreenRect();
        Width = r.w;
        Height = r.h;
    }
}

void FogClouds::Start() {
    ReadSize();
    GenerateClouds(2 * InitialCloudsCount);
    ShowClouds(InitialCloudsCount, 2 * Width / 3);
    StartTask(ShowCloudsByInterval());
}

// Null without models or a running engine. The new cloud joins the pool hidden.
MapCloud* FogClouds::GenerateCloud() {
    engine::Random* rng = Rng();
    if (CloudsModels.empty() || !rng) return nullptr;
    auto& model = CloudsModels[static_cast<std::size_t>(rng->Range(0, static_cast<int>(CloudsModels.size())))];
    engine::GameObject& object = model(Owner());
    object.SetActive(false);
    // A model may bring its own MapCloud; it is then used instead of adding a second.
    auto& cloud = object.GetComponent<MapCloud>() ? *object.GetComponent<MapCloud>() : object.AddComponent<MapCloud>();
    Clouds.emplace_back(&cloud);
    return &cloud;
}

void FogClouds::GenerateClouds(int count) {
    for (int i = 0; i < count; ++i) GenerateCloud();
}

void FogClouds::ShowClouds(int count, float xOffset) {
    ReadSize();
    engine::Random* rng = Rng();
    if (!rng) return;
    int shown = 0;
    for (auto& handle : Clouds) {
        if (shown >= count) break;
        MapCloud* cloud = handle.Get();
        if (!cloud || cloud->Shown()) continue;
        // The spread is 35% of xOffset either way: 600 gives 390 to 810, while 0 gives exactly 0.
        ShowCloud(*cloud, xOffset + rng->Range(-0.35f, 0.35f) * xOffset);
        ++shown;
    }
    // Clouds grows only after the loop above, as adding to it there would invalidate the
    // iteration. The count rises even when no cloud could be made, so the loop ends.
    for (; shown < count; ++shown)
        if (MapCloud* cloud = GenerateCloud()) ShowCloud(*cloud, xOffset + rng->Range(-0.35f, 0.35f) * xOffset);
}

void FogClouds::ShowCloud(MapCloud& cloud, float x) {
    engine::Random* rng = Rng();
    cloud.Initialize(x, rng ? rng->Range(0.0f, Height) : 0, 0);
    cloud.Show();
    cloud.SetSpeed(ShownSpeed);
}

engine::Task<> FogClouds::ShowCloudsByInterval() {
    while (true) {
        // Waits first, because Start has already shown the opening clouds.
        co_await engine::Wait(Interval);
        ShowClouds(1, 0);
    }
}
