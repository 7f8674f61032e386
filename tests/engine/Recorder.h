#pragma once
// A component that writes each lifecycle call it receives into a shared log, so tests
// can compare the order of calls across objects.
#include <string>
#include <vector>

#include "engine/Component.h"

namespace enginetest {

using CallLog = std::vector<std::string>;

class Recorder : public engine::Component {
public:
    Recorder(CallLog& log, std::string tag, bool logUpdates = true)
        : log_(log), tag_(std::move(tag)), logUpdates_(logUpdates) {}
    int updates = 0;
    float lastDt = 0;

protected:
    void Awake() override { log_.push_back(tag_ + ".Awake"); }
    void OnEnable() override { log_.push_back(tag_ + ".OnEnable"); }
    void Start() override { log_.push_back(tag_ + ".Start"); }
    void Update(float dt) override {
        ++updates;
        lastDt = dt;
        if (logUpdates_) log_.push_back(tag_ + ".Update");
    }
    void OnDisable() override { log_.push_back(tag_ + ".OnDisable"); }
    void OnDestroy() override { log_.push_back(tag_ + ".OnDestroy"); }

private:
    CallLog& log_;
    std::string tag_;
    bool logUpdates_;
};

}  // namespace enginetest
