#pragma once
// The cloud layer over the map: a pool of clouds, some shown at the start spread over
// the screen, one more drifting in from the left edge every few seconds.
#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Task.h"

class MapCloud;

class FogClouds : public engine::Component {
public:
    static constexpr float ShownSpeed = 15;
    // Makes one cloud object (a model) under the given parent; chosen uniformly.
    std::vector<std::function<engine::GameObject&(engine::GameObject&)>> CloudsModels;
    std::vector<engine::Handle<MapCloud>> Clouds;
    float Width = 0;
    float Height = 0;
    float Interval = 6;
    int InitialCloudsCount = 10;

    MapCloud* GenerateCloud();
    void GenerateClouds(int count);
    void ShowClouds(int count, float xOffset);
    void ShowCloud(MapCloud& cloud, float x);
    engine::Task<> ShowCloudsByInterval();

protected:
    void Start() override;

private:
    void ReadSize();
};
