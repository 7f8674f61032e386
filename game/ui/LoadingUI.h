#pragma once
// The global loading indicator: a veil over every scene that keeps taps off it, with
// three dots that light up in turn while something is awaited.
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Image.h"

class LoadingUI : public engine::Component {
public:
    std::vector<engine::Handle<engine::ui::Image>> Dots;

    void Show() { Owner().SetActive(true); }
    void Hide() { Owner().SetActive(false); }
    bool IsShown() const { return Owner().ActiveSelf(); }

protected:
    void Update(float dt) override;

private:
    float phase_ = 0;
};
