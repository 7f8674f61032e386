/*
 * Checks when components receive Awake, OnEnable, Start, Update, OnDisable and OnDestroy, with a
 * manual clock so that each Step is one frame. Recorder components append their calls to the
 * fixture's log, and Hook components run test code from inside Update or OnDestroy; the log is
 * then compared as a whole. Waking and destruction are carried out by a commit, both as a frame
 * begins and at its end, so many cases look at the state before and after a Step. The last cases
 * run several engines side by side to see which one answers for services, the current engine and
 * scene instances.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/Engine.h"
#include "engine/RunServices.h"
#include "engine/SceneInstance.h"
#include "engine/ManualEngine.h"
#include "engine/Recorder.h"

using engine::Engine;
using engine::EngineOptions;
using engine::GameObject;
using engine::Handle;
using enginetest::CallLog;
using enginetest::Recorder;

namespace {

EngineOptions Manual() { return enginetest::ManualOptions(); }

// Runs a function from inside a frame's update.
class Hook : public engine::Component {
public:
    // Both functions receive the component itself, so a test can change the hook from within
    // without capturing it.
    std::function<void(Hook&)> onUpdate;
    std::function<void(Hook&)> onDestroy;

protected:
    void Update(float) override {
        // A copy: the handler may replace itself.
        if (auto f = onUpdate) f(*this);
    }
    void OnDestroy() override {
        // Called in place, not through a copy as in Update, so this function must not replace
        // itself while it runs.
        if (onDestroy) onDestroy(*this);
    }
};

class LifecycleTest : public ::testing::Test {
protected:
    CallLog log;  // outlives the engine, whose shutdown still logs
    Engine engine{Manual()};
};

TEST_F(LifecycleTest, CallsArriveInOrderWithTheFrameDuration) {
    GameObject& go = engine.CreateObject("A");
    auto& a = go.AddComponent<Recorder>(log, "a");
    EXPECT_TRUE(log.empty()) << "nothing wakes before the commit";
    engine.Step(0.5);
    engine.Step(0.25);
    // Update gets the duration of its own frame: the second step's 0.25, not the 0.75 of both.
    EXPECT_FLOAT_EQ(a.lastDt, 0.25f);
    // Switching acts at once, without a Step, and coming back gives OnEnable but no second Start.
    go.SetActive(false);
    go.SetActive(true);
    go.Destroy();
    EXPECT_EQ(log.back(), "a.OnEnable") << "destruction waits for the commit";
    // Queued between frames, it is committed as the next frame begins: no more updates.
    engine.Step(0.1);
    EXPECT_EQ(log, (CallLog{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.Update", "a.OnDisable",
                            "a.OnEnable", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, TimeScaleScalesTheUpdateArgumentOnly) {
    auto& a = engine.CreateObject("A").AddComponent<Recorder>(log, "a", false);
    // A step of 0.2 at scale 0.5 gives Update and the game time 0.1, while the unscaled delta and
    // the real time keep 0.2.
    engine.SetTimeScale(0.5f);
    engine.Step(0.2);
    EXPECT_FLOAT_EQ(a.lastDt, 0.1f);
    EXPECT_FLOAT_EQ(engine.Time().unscaledDeltaTime, 0.2f);
    EXPECT_DOUBLE_EQ(engine.Time().realtimeSinceStartup, 0.2);
    EXPECT_DOUBLE_EQ(engine.Time().time, 0.1);
}

TEST_F(LifecycleTest, DisabledComponentStartsWhenFirstEnabled) {
    auto& a = engine.CreateObject("A").AddComponent<Recorder>(log, "a");
    // Switched off before the first commit. Awake still comes, as the object itself is active, but
    // OnEnable, Start and Update wait for SetEnabled(true).
    a.SetEnabled(false);
    engine.Step(0.1);
    EXPECT_EQ(log, (CallLog{"a.Awake"}));
    a.SetEnabled(true);
    engine.Step(0.1);
    EXPECT_EQ(log, (CallLog{"a.Awake", "a.OnEnable", "a.Start", "a.Update"}));
}

TEST_F(LifecycleTest, InactiveParentHidesChildren) {
    GameObject& parent = engine.CreateObject("Parent");
    GameObject& child = parent.CreateChild("Child");
    auto& rc = child.AddComponent<Recorder>(log, "child", false);
    parent.SetActive(false);
    engine.Step(0.1);
    EXPECT_TRUE(child.ActiveSelf());
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_EQ(rc.updates, 0);
    // The commit wakes a component even when a parent hides it; what is held back is OnEnable,
    // Start and Update.
    EXPECT_EQ(log, (CallLog{"child.Awake"}));
    EXPECT_EQ(parent.GetComponentInChildren<Recorder>(), nullptr);
    // Passing true lets the search include inactive objects, which it passes over by default.
    EXPECT_EQ(parent.GetComponentInChildren<Recorder>(true), &rc);

    parent.SetActive(true);
    engine.Step(0.1);
    EXPECT_EQ(rc.updates, 1);
    // A child switched off itself stays off when the parent comes back.
    child.SetActive(false);
    parent.SetActive(false);
    parent.SetActive(true);
    EXPECT_FALSE(child.ActiveInHierarchy());
    // The one OnDisable comes from the child's own switch. With the child already off, turning the
    // parent off and on adds no call.
    EXPECT_EQ(log, (CallLog{"child.Awake", "child.OnEnable", "child.Start", "child.OnDisable"}));
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveObjectDisables) {
    GameObject& off = engine.CreateObject("Off");
    off.SetActive(false);
    GameObject& mover = engine.CreateObject("Mover");
    mover.AddComponent<Recorder>(log, "m", false);
    engine.Step(0.1);
    // The move changes the active state at once, so OnDisable is logged without a Step.
    EXPECT_TRUE(mover.SetParent(&off));
    EXPECT_EQ(mover.Path(), "Off/Mover");
    EXPECT_EQ(log.back(), "m.OnDisable");
    // mover is already below off, so this link would close a loop.
    EXPECT_FALSE(off.SetParent(&mover)) << "cycles are refused";
    // A null parent makes the object a root again, out from under the inactive one.
    EXPECT_TRUE(mover.SetParent(nullptr));
    EXPECT_EQ(log.back(), "m.OnEnable");
}

TEST_F(LifecycleTest, HierarchyPathsAndLookups) {
    GameObject& root = engine.CreateObject("Root");
    GameObject& child = root.CreateChild("Child");
    GameObject& leaf = child.CreateChild("Leaf");
    root.CreateChild("Second");
    EXPECT_EQ(leaf.Path(), "Root/Child/Leaf");
    EXPECT_EQ(root.ChildCount(), 2u);
    EXPECT_EQ(root.Child(1)->Name(), "Second");
    // A search from an object takes a path that starts below it, while the one from Scenes begins
    // with the root's name.
    EXPECT_EQ(root.Find("Child/Leaf"), &leaf);
    EXPECT_EQ(engine.Scenes().Find("Root/Child/Leaf").Get(), &leaf);
    EXPECT_FALSE(engine.Scenes().Find("Root/Nope"));
    auto& r = leaf.AddComponent<Recorder>(log, "leaf", false);
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(), &r);
    EXPECT_EQ(r.GetComponent<Recorder>(), &r);
    // No object from the leaf up to the root carries a Hook, so the upward search ends in null.
    EXPECT_EQ(leaf.GetComponentInParent<Hook>(), nullptr);
}

TEST_F(LifecycleTest, DestroyAndCreateDuringAFrameWaitForItsEnd) {
    GameObject& a = engine.CreateObject("A");
    GameObject& b = engine.CreateObject("B");
    auto& hook = a.AddComponent<Hook>();
    auto& rb = b.AddComponent<Recorder>(log, "b");
    engine.Step(0.1);
    log.clear();

    Handle<GameObject> created;
    hook.onUpdate = [&](Hook& self) {
        // Cleared first so that the changes are queued in one frame only. Update runs a copy, so
        // dropping the stored function does not destroy the lambda that is running.
        self.onUpdate = nullptr;
        b.Destroy();
        GameObject& c = engine.CreateObject("C");
        c.AddComponent<Recorder>(log, "c");
        // Kept as a handle so that the test can ask in a later frame whether the object still
        // exists.
        created = c.GetHandle();
        log.push_back("queued");
    };
    engine.Step(0.1);
    // B is updated after A in this frame although A destroyed it: the change is queued.
    EXPECT_EQ(log, (CallLog{"queued", "b.Update", "b.OnDisable", "b.OnDestroy", "c.Awake", "c.OnEnable"}));
    (void)rb;
    log.clear();
    engine.Step(0.1);
    // C woke in the commit at the end of the previous frame, after that frame's updates, so its
    // Start and first Update fall in this one.
    EXPECT_EQ(log, (CallLog{"c.Start", "c.Update"}));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->Name(), "C");
}

TEST_F(LifecycleTest, ObjectCreatedAndDestroyedInOneFrameNeverWakes) {
    GameObject& go = engine.CreateObject("Brief");
    go.AddComponent<Recorder>(log, "brief");
    go.Destroy();
    // Creation and destruction are both still queued when this frame commits. The component gets
    // no Awake, and therefore no OnDestroy either.
    engine.Step(0.1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(engine.Scenes().ObjectCount(), 0u);
}

TEST_F(LifecycleTest, DestroyHandlersMayQueueMoreDestruction) {
    GameObject& a = engine.CreateObject("A");
    GameObject& b = engine.CreateObject("B");
    b.AddComponent<Recorder>(log, "b");
    auto& hook = a.AddComponent<Hook>();
    // Runs inside the commit that removes A, so B joins the queue while it is being worked off,
    // and the same commit must go on to take it.
    hook.onDestroy = [&](Hook&) { b.Destroy(); };
    engine.Step(0.1);
    log.clear();
    a.Destroy();
    engine.Step(0.1);
    // Both go in the commit that opens the frame, so B is not updated again.
    EXPECT_EQ(log, (CallLog{"b.OnDisable", "b.OnDestroy"}));
    EXPECT_EQ(engine.Scenes().ObjectCount(), 0u);
}

TEST_F(LifecycleTest, ChildrenGoBeforeParentsAndComponentsInReverse) {
    GameObject& p = engine.CreateObject("P");
    p.AddComponent<Recorder>(log, "p1", false);
    p.AddComponent<Recorder>(log, "p2", false);
    p.CreateChild("C").AddComponent<Recorder>(log, "c", false);
    engine.Step(0.1);
    log.clear();
    p.Destroy();
    engine.Step(0.1);
    // The child is finished first, then p2, which was added after p1. Each component gets its
    // OnDisable and OnDestroy together before the next one is touched.
    EXPECT_EQ(log, (CallLog{"c.OnDisable", "c.OnDestroy", "p2.OnDisable", "p2.OnDestroy", "p1.OnDisable",
                            "p1.OnDestroy"}));
}

TEST_F(LifecycleTest, HandlesTurnEmptyWhenTheObjectGoes) {
    GameObject& go = engine.CreateObject("A");
    auto& child = go.CreateChild("Child");
    auto& r = child.AddComponent<Recorder>(log, "r", false);
    Handle<GameObject> h = go.GetHandle();
    Handle<GameObject> hc = child.GetHandle();
    Handle<Recorder> hr(r);
    // A handle converts to one of its base type by itself; the way back needs HandleCast, which
    // gives an empty handle when the component is of another type.
    Handle<engine::Component> base = hr;
    engine.Step(0.1);
    EXPECT_TRUE(h && hc && hr && base);
    EXPECT_EQ(engine::HandleCast<Recorder>(base).Get(), &r);
    EXPECT_FALSE(engine::HandleCast<Hook>(base));

    // Removes the component alone; the object that carried it stays, so h still holds after the
    // commit.
    r.Destroy();
    engine.Step(0.1);
    EXPECT_FALSE(hr);
    EXPECT_FALSE(base);
    EXPECT_TRUE(h);
    go.Destroy();
    EXPECT_TRUE(h) << "still there until the commit";
    engine.Step(0.1);
    EXPECT_FALSE(h);
    // The child was not destroyed by name; it went with its parent.
    EXPECT_FALSE(hc);
    EXPECT_EQ(h.Get(), nullptr);
}

TEST_F(LifecycleTest, EngineShutdownDestroysWhatIsLeft) {
    {
        // Lives in its own block so that its destructor has run before the log is read; the last
        // two entries come from there, without a Step.
        Engine e(Manual());
        e.CreateObject("A").AddComponent<Recorder>(log, "a", false);
        e.Step(0.1);
    }
    EXPECT_EQ(log, (CallLog{"a.Awake", "a.OnEnable", "a.Start", "a.OnDisable", "a.OnDestroy"}));
}

// What a component asks of the run while the program shuts down (a match settling as
// its scene goes) is answered by its own engine, even when a newer one runs beside it.
TEST_F(LifecycleTest, ShutdownDestroysObjectsWhileTheirEngineIsTheRunningOne) {
    struct Tally {
        int value = 0;
    };
    auto older = std::make_unique<Engine>(Manual());
    // Nothing registered a Tally, so Get supplies one itself and keeps it in this engine; the hook
    // later reads the same 7.
    older->GetServices().Get<Tally>().value = 7;
    auto& hook = older->CreateObject("Settles").AddComponent<Hook>();
    int seen = -1;
    const Engine* running = nullptr;
    hook.onDestroy = [&](Hook&) {
        running = Engine::Current();
        seen = engine::RunService<Tally>().value;
    };
    // A step of zero length still runs a frame and commits the object. Without it the hook would
    // not have woken and would get no OnDestroy.
    older->Step(0);
    // Taken now because older is null after the reset; it is compared as an address and not
    // followed.
    Engine* olderEngine = older.get();
    {
        Engine newer(Manual());
        newer.GetServices().Get<Tally>().value = 1;
        // Destroyed while newer is the current engine. During its shutdown the older one has to
        // take that place, so that the hook reads 7 and not 1, and then give it back.
        older.reset();
        EXPECT_EQ(running, olderEngine);
        EXPECT_EQ(seen, 7);
        EXPECT_EQ(Engine::Current(), &newer) << "the newest stays the running one";
    }
    // With both others gone, the fixture's engine is current again.
    EXPECT_EQ(Engine::Current(), &engine);
}

// The one live component of a type, found by name: set when it wakes, empty once it is
// gone, and each engine knows only its own.
class Named : public engine::Component {
public:
    // A constexpr member cannot hold the component itself, so Set, Clear and Get work on state
    // kept elsewhere, and the answer depends on which engine is current.
    static constexpr engine::SceneInstance<Named> Instance{};

protected:
    void Awake() override { Instance.Set(*this); }
    // Passes itself so that Clear can tell whether the departing component is the one now held; an
    // older one must not empty the entry of a newer.
    void OnDestroy() override { Instance.Clear(*this); }
};

TEST_F(LifecycleTest, AnInstanceIsItsEnginesAndGoesWithItsComponent) {
    EXPECT_FALSE(Named::Instance);
    auto& first = engine.CreateObject("First").AddComponent<Named>();
    engine.Step(0);
    EXPECT_EQ(Named::Instance.Get(), &first);

    auto& second = engine.CreateObject("Second").AddComponent<Named>();
    engine.Step(0);
    EXPECT_EQ(Named::Instance.Get(), &second) << "the newest wakes last";
    engine.Destroy(first.Owner());
    engine.Step(0);
    EXPECT_EQ(Named::Instance.Get(), &second) << "an older one going leaves the newer";
    {
        // Constructing this engine makes it the current one, where no Named has woken. When the
        // block ends, the fixture's engine answers again with second.
        Engine fresh(Manual());
        EXPECT_FALSE(Named::Instance) << "a fresh engine knows none";
    }
    EXPECT_EQ(Named::Instance.Get(), &second);
    engine.Destroy(second.Owner());
    engine.Step(0);
    EXPECT_FALSE(Named::Instance);
}

}  // namespace
