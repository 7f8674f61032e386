#pragma once
// A field of stars over a map picture that light up one after another at random: a few
// at once when the scene starts, then one more every 1.5 seconds while unlit ones remain.
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Task.h"
#include "engine/ui/ClipPlayer.h"

class OnlineMapBlinkingStarsManager;

class OnlineMapBlinkingStar : public engine::Component {
public:
    engine::Handle<engine::ui::ClipPlayer> Anim;
    engine::Handle<OnlineMapBlinkingStarsManager> Manager;

    void Show();
    void Hide();
    engine::Task<> HideAfterWhile(double delay);
    bool IsShown() const { return shown_; }

protected:
    void Start() override;

private:
    bool shown_ = false;
};

class OnlineMapBlinkingStarsManager : public engine::Component {
public:
    static constexpr double Interval = 1.5;

    std::vector<engine::Handle<OnlineMapBlinkingStar>> Stars;
    int InitialStars = 3;

    void AddStar(OnlineMapBlinkingStar& star);
    void ShowStar();
    engine::Task<> ShowStarAfterWhile(double delay, bool recursiveCall);

    // Lays count stars out at random over parent (a field of its own) with their manager.
    static OnlineMapBlinkingStarsManager& BuildField(engine::GameObject& parent, int count);

protected:
    void Start() override;
};
