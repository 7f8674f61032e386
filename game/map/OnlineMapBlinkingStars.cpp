/*
 * BuildField creates the stars and their manager; each star then registers itself in Start and
 * goes dark. The manager's timed tasks call ShowStar, which picks a dark star at random, and the
 * star schedules its own fade and hiding as a task on the manager. The shown_ flag ties the two
 * together: it keeps a star from being picked again until it is fully dark.
 */
#include "game/map/OnlineMapBlinkingStars.h"

#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/Widgets.h"

namespace ui = engine::ui;

void OnlineMapBlinkingStar::Start() {
    if (auto* manager = Manager.Get()) manager->AddStar(*this);
    Hide();
}

void OnlineMapBlinkingStar::Show() {
    Owner().SetActive(true);
    shown_ = true;
    if (auto* anim = Anim.Get()) anim->Play("FadeIn");
    // The task lives on the manager: this star's own object goes inactive while hidden.
    if (auto* manager = Manager.Get()) {
        const int seconds = Owner().GetEngine().Rng().Range(5, 10);
        manager->StartTask(HideAfterWhile(seconds));
    }
}

void OnlineMapBlinkingStar::Hide() {
    Owner().SetActive(false);
    shown_ = false;
}

engine::Task<> OnlineMapBlinkingStar::HideAfterWhile(double delay) {
    // The star may be destroyed while the task sleeps on the manager, so after each wait it is
    // reached through this handle and not through this.
    engine::Handle<OnlineMapBlinkingStar> self(this);
    co_await engine::Wait(delay);
    if (auto* star = self.Get(); star && star->Anim) star->Anim->Play("FadeOut");
    // Leaves two seconds for the fade before the object is switched off. IsShown stays true
    // meanwhile, so a delay of 7 keeps the star out of the draw for 9 seconds.
    co_await engine::Wait(2);
    if (auto* star = self.Get()) star->Hide();
}

void OnlineMapBlinkingStarsManager::AddStar(OnlineMapBlinkingStar& star) {
    Stars.emplace_back(&star);
}

void OnlineMapBlinkingStarsManager::Start() {
    // With three initial stars the picks come at 0.1, 0.2 and 0.3 seconds. Waiting first matters,
    // since ShowStar finds nothing until stars have registered.
    for (int i = 1; i <= InitialStars; ++i) StartTask(ShowStarAfterWhile(i * 0.1, false));
    StartTask(ShowStarAfterWhile(Interval, true));
}

engine::Task<> OnlineMapBlinkingStarsManager::ShowStarAfterWhile(double delay, bool recursiveCall) {
    co_await engine::Wait(delay);
    ShowStar();
    // The repeating call hands its own delay on to a new task, giving picks at about 1.5, 3 and
    // 4.5 seconds; a one-off call ends here.
    if (recursiveCall) StartTask(ShowStarAfterWhile(delay, true));
}

void OnlineMapBlinkingStarsManager::ShowStar() {
    // Drops stars that have been destroyed, so that n counts live ones only.
    std::erase_if(Stars, [](const auto& s) { return !s; });
    const int n = static_cast<int>(Stars.size());
    auto& rng = Owner().GetEngine().Rng();
    // The bound ends the search when all the stars are lit, and an empty field never asks for a
    // random index. Picks may repeat, so a turn can pass without a new star: with one dark star
    // among four, eight tries miss it about one time in ten.
    for (int attempt = 0; attempt < 2 * n; ++attempt) {
        auto* star = Stars[static_cast<std::size_t>(rng.Range(0, n))].Get();
        if (star && !star->IsShown()) {
            star->Show();
            return;
        }
    }
}

OnlineMapBlinkingStarsManager& OnlineMapBlinkingStarsManager::BuildField(engine::GameObject& parent, int count) {
    auto& field = Widgets::Rect(parent, "OnlineStars");
    field.GetComponent<ui::RectTransform>()->Stretch();
    auto& manager = field.AddComponent<OnlineMapBlinkingStarsManager>();
    auto& rng = parent.GetEngine().Rng();
    for (int i = 0; i < count; ++i) {
        auto& star = Widgets::Rect(field, "Star" + std::to_string(i));
        const float size = rng.Range(6.0f, 12.0f);
        // Between the help button on the left and the title on the right.
        const ui::Vec2 at{rng.Range(0.22f, 0.6f), rng.Range(0.15f, 0.85f)};
        // Both anchors share one point, so the star keeps its relative place when the field is
        // resized while its size stays fixed. The corner radius of half the size makes the square
        // a disc.
        star.GetComponent<ui::RectTransform>()->SetAnchors(at, at).SetSizeDelta({size, size});
        star.AddComponent<ui::Image>(ui::Color{255, 244, 200, 255}, false).SetCornerRadius(size / 2);
        auto& blink = star.AddComponent<OnlineMapBlinkingStar>();
        blink.Anim = engine::Handle<ui::ClipPlayer>(&star.AddComponent<ui::ClipPlayer>());
        // Must be set before the star's Start runs, as that is where it registers through Manager.
        blink.Manager = engine::Handle<OnlineMapBlinkingStarsManager>(&manager);
    }
    return manager;
}
