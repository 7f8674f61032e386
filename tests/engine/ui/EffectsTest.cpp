/*
 * Runs clips and particle bursts on a simulated clock and checks both the state they leave behind
 * and how often they report their end. Each test adds the component, runs a frame so the object is
 * laid out, starts the effect and then advances time with RunFor. The subscriptions only count or
 * collect the reports.
 */
#include <gtest/gtest.h>

#include "support/Subscriptions.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ClipPlayer.h"
#include "engine/ui/ParticleBurst.h"
#include "UiFixture.h"

namespace uitest {
namespace {

TEST_F(UiFixture, SlideEndsAtRestAndReportsOnce) {
    testutil::Subscriptions subs;
    auto& o = At("option", 20, 500, 500, 80);
    auto& player = o.AddComponent<ClipPlayer>();
    std::vector<std::string> ended;
    subs += player.OnFinished.Add([&](const std::string& name) { ended.push_back(name); });
    Frame();
    auto* rt = o.GetComponent<RectTransform>();
    const Vec2 rest = rt->AnchoredPosition();

    ASSERT_TRUE(player.Play("SlideLeft"));
    EXPECT_GT(rt->AnchoredPosition().x, rest.x);  // starts off to the right
    const float duration = ClipLibrary::Find("SlideLeft")->duration;
    engine.RunFor(duration * 0.5, 1.0 / 60);
    EXPECT_TRUE(player.IsPlaying("SlideLeft"));
    // Played again half-way: it starts over from the same resting place.
    player.Play("SlideLeft");
    // The extra 0.05 seconds carries the clip safely past its end.
    engine.RunFor(duration + 0.05, 1.0 / 60);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(rt->AnchoredPosition(), rest);
    // Only one entry is expected, so the restart half-way must not report the interrupted run as
    // finished.
    EXPECT_EQ(ended, (std::vector<std::string>{"SlideLeft"}));
    EXPECT_EQ(o.GetComponent<CanvasGroup>()->Alpha(), 1);
}

TEST_F(UiFixture, NamedClipsExistAndUnknownOnesAreRefused) {
    for (const char* name : {"SlideLeft", "DialogsFadeIn", "Bounce", "FadeIn", "FadeOut", "Pop", "GoldParticle"})
        EXPECT_NE(ClipLibrary::Find(name), nullptr) << name;
    auto& o = At("dialog", 0, 0, 540, 960);
    auto& player = o.AddComponent<ClipPlayer>("FadeOut");
    Frame();
    EXPECT_FALSE(player.Play("NoSuchClip"));
    EXPECT_FALSE(player.IsPlaying());

    // The default clip; the fade stays at its last frame.
    ASSERT_TRUE(player.Play());
    engine.RunFor(1, 1.0 / 60);
    EXPECT_EQ(o.GetComponent<CanvasGroup>()->Alpha(), 0);
}

TEST_F(UiFixture, DeactivatingMidClipEndsIt) {
    testutil::Subscriptions subs;
    auto& o = At("dialog", 0, 0, 300, 300);
    auto& player = o.AddComponent<ClipPlayer>();
    int ended = 0;
    subs += player.OnFinished.Add([&](const std::string&) { ++ended; });
    Frame();
    player.Play("Bounce");
    Frame();
    o.SetActive(false);
    Frame();
    EXPECT_EQ(ended, 1);
    // Bounce was cut off part-way, so the scale has to be put back to 1 and not left at the last
    // frame shown.
    EXPECT_EQ(o.GetComponent<RectTransform>()->LocalScale(), (Vec2{1, 1}));
}

TEST_F(UiFixture, ParticleBurstReleasesItsCountOverItsDuration) {
    testutil::Subscriptions subs;
    auto& o = At("gold", 400, 20, 60, 60);
    auto& burst = o.AddComponent<ParticleBurst>();
    burst.SetLifetime(0.5f);
    int released = 0, finished = 0;
    subs += burst.OnParticle.Add([&] { ++released; });
    subs += burst.OnFinished.Add([&] { ++finished; });
    Frame();

    burst.Play(30, 1.5f);  // a gain of 30 gold
    Frame(0.001);
    EXPECT_EQ(burst.Emitted(), 1);  // the first leaves at once
    // At 30 particles in 1.5 seconds, 20 leave each second, so about 15 are out by now.
    engine.RunFor(0.75, 0.01);
    // Spread evenly: about half are out half-way, never all of them.
    EXPECT_GE(burst.Emitted(), 14);
    EXPECT_LE(burst.Emitted(), 16);
    engine.RunFor(0.76, 0.01);
    EXPECT_EQ(burst.Emitted(), 30);
    EXPECT_EQ(burst.Waiting(), 0);
    // Emission is over after about 1.51 seconds, but the last particles still have most of their
    // 0.5 seconds to live, so the burst counts as playing until they are gone.
    EXPECT_TRUE(burst.IsPlaying());
    RecordingPainter p;
    ui.Paint(p);
    EXPECT_GT(p.calls.size(), 0u);
    engine.RunFor(0.6, 0.01);
    EXPECT_FALSE(burst.IsPlaying());
    EXPECT_EQ(released, 30);
    EXPECT_EQ(finished, 1);

    // A count of zero adds nothing. Emitted keeps counting across bursts, so the next five bring
    // it from 30 to 35.
    burst.Play(0, 1);
    burst.Play(5, 0.5f);  // 5 over half a second
    engine.RunFor(0.51, 0.01);
    EXPECT_EQ(burst.Emitted(), 35);
}

}  // namespace
}  // namespace uitest
