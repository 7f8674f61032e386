#pragma once
// The compass needle shown while an online opponent is searched for: it swings between
// 60 degrees either side of north while the search runs (Rotate) and, once somebody is
// found, comes to rest pointing north over a given time (SlowDown). The needle's angle
// is its own; the picture it shows is drawn for that angle in steps of a few degrees.
#include <map>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Task.h"
#include "engine/ui/Image.h"
#include "engine/ui/Picture.h"

class CompassHandler : public engine::Component {
public:
    static constexpr float SwingLimit = 60;   // degrees either side of north
    static constexpr int PictureStep = 3;     // degrees between two drawn needles

    // A dial with its needle, size × size, centred in parent. Like every needle it
    // starts swinging as soon as it is made.
    static CompassHandler& Create(engine::GameObject& parent, float size);

    float Speed = 10;          // degrees a second while searching
    float CurrentSpeed = 0;
    float Direction = 1;       // +1 clockwise, -1 back
    // The image that shows the needle (its picture follows the angle); may be empty.
    engine::Handle<engine::ui::Image> Needle;

    // Degrees from north, clockwise, in -180 .. 180.
    float Angle() const { return angle_; }
    void SetAngle(float degrees);
    bool Turning() const { return CurrentSpeed > 0; }

    // The search started: swing at Speed (a slow-down under way is called off).
    void Rotate();
    // An opponent was found: come to rest over duration seconds. Started as a task of
    // the needle, so it ends with it.
    void SlowDown(float duration);
    engine::Task<> SlowDownTask(float duration);

    static engine::ui::Picture DialPicture();
    static engine::ui::Picture NeedlePicture(int degrees);

protected:
    void Awake() override;
    void Update(float dt) override;

private:
    void ShowAngle();

    float angle_ = 0;
    engine::TaskHandle slowDown_;
    std::map<int, engine::ui::Picture> pictures_;
    int shown_ = 1000;
};
