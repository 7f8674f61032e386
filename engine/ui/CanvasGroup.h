#pragma once
// Fades a whole widget subtree (alpha multiplies down the hierarchy) and can switch off
// its buttons or let taps pass through it. Fade clips animate the alpha.
#include <algorithm>

#include "engine/Component.h"

namespace engine::ui {

class CanvasGroup : public Component {
public:
    float Alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = std::clamp(a, 0.0f, 1.0f); }
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    bool BlocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }

    // Product of the enabled groups' alphas from this object up.
    static float AlphaOf(const GameObject& object);
    // False when an enabled group on the object or above it is not interactable.
    static bool InteractableOf(const GameObject& object);

private:
    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
};

inline float CanvasGroup::AlphaOf(const GameObject& object) {
    float a = 1;
    for (const GameObject* o = &object; o; o = o->Parent())
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->Enabled()) a *= g->alpha_;
    return a;
}

inline bool CanvasGroup::InteractableOf(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->Parent())
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->Enabled() && !g->interactable_) return false;
    return true;
}

}  // namespace engine::ui
