#pragma once
// One cloud drifting across the map to the right; past the screen's right edge it hides
// and waits to be shown again. Its layer makes it hidden.
#include "engine/Component.h"

class MapCloud : public engine::Component {
public:
    static constexpr float OffScreenMargin = 100;
    float Speed = 10;
    float Width = 0;
    float Height = 0;

    void Show();
    void Hide();
    bool Shown() const;
    void Initialize(float x, float y, float z);
    void SetSpeed(float speed) { Speed = speed; }

protected:
    void Awake() override;
    void Update(float dt) override;

private:
    void ReadSize();
};
