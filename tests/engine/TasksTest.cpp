/*
 * Checks how coroutine tasks start, wait, resume and end within the engine's frames. A TaskHost
 * hands a task to the scheduler and returns a TaskHandle; the task begins in a later task pass,
 * which follows the component updates, and suspends at co_await until its time, condition, nested
 * task, scene load or transfer is ready. Log entries stamped with the frame number pin down when
 * each step ran. Stopping a handle or ending the host destroys the coroutine's frame and what it
 * holds, which the tests see through shared_ptr counts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ManualEngine.h"
#include "engine/HttpAwait.h"
#include "platform/HttpClient.h"

using engine::Completion;
using engine::EndOfFrame;
using engine::Engine;
using engine::GameObject;
using engine::NextFrame;
using engine::Task;
using engine::TaskHandle;
using engine::TaskHost;
using engine::Wait;
using engine::WaitUntil;

namespace {

class TasksTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    Engine engine{enginetest::ManualOptions()};
    // Uses the engine's scheduler, so it is declared after the engine and destroyed before it.
    TaskHost host{engine.Tasks()};

    // For example, "begin" logged in the first frame becomes "begin@1".
    std::string Stamp(const std::string& what) {
        return what + "@" + std::to_string(engine.Time().frameCount);
    }
};

// Components log around the task pass to show where tasks resume in the frame.
struct FrameMarks : engine::Component {
    std::vector<std::string>* log = nullptr;
    void Update(float) override { log->push_back("update"); }
};

TEST_F(TasksTest, TasksStartAtTheNextTaskPassAndWaitOnTheManualClock) {
    // The closure is kept in a variable because the coroutine reaches its captures through it
    // after each suspension; a temporary closure would be gone by then.
    auto task = [this]() -> Task<> {
        log.push_back(Stamp("begin"));
        co_await Wait(1.0);
        log.push_back(Stamp("after 1s"));
        // A wait of zero still suspends until the next frame's pass, whereas EndOfFrame resumes
        // later in the same frame.
        co_await Wait(0);
        log.push_back(Stamp("next frame"));
        co_await EndOfFrame();
        log.push_back(Stamp("end of frame"));
    };
    TaskHandle h = host.StartTask(task());
    EXPECT_TRUE(log.empty()) << "tasks are lazy";
    EXPECT_TRUE(h.Running());
    // Begun in frame 1 at time 0.1, the wait ends at 1.1: frame 11 (frame steps of 0.1
    // add up to a hair under 1.1, which must not cost a frame).
    engine.RunFor(1.1, 0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"begin@1", "after 1s@11"}));
    engine.Step(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"begin@1", "after 1s@11", "next frame@12", "end of frame@12"}));
    EXPECT_FALSE(h.Running());
    EXPECT_EQ(host.TaskCount(), 0u);
}

TEST_F(TasksTest, TasksResumeAfterUpdatesAndEndOfFrameAfterAllTasks) {
    GameObject& go = engine.CreateObject("Marks");
    go.AddComponent<FrameMarks>().log = &log;
    auto late = [this]() -> Task<> {
        co_await EndOfFrame();
        log.push_back("late");
    };
    auto early = [this]() -> Task<> {
        log.push_back("task");
        co_return;
    };
    // Started first and yet logged last, because EndOfFrame places it behind the whole task pass.
    host.StartTask(late());
    host.StartTask(early());
    engine.Step(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"update", "task", "late"}));
}

TEST_F(TasksTest, TimeScaleSlowsWaits) {
    bool done = false;
    auto task = [&]() -> Task<> {
        co_await Wait(1.0);
        done = true;
    };
    host.StartTask(task());
    engine.SetTimeScale(0.5f);
    // The task begins at scaled time 0.05, so its wait ends at 1.05. These 1.5 seconds bring the
    // clock to 0.75, and the 0.6 below bring it to 1.05.
    engine.RunFor(1.5, 0.1);
    EXPECT_FALSE(done);
    engine.RunFor(0.6, 0.1);
    EXPECT_TRUE(done);
}

TEST_F(TasksTest, WaitUntilChecksOncePerFrame) {
    int value = 0;
    int checks = 0;
    bool done = false;
    auto task = [&]() -> Task<> {
        co_await WaitUntil([&] {
            ++checks;
            return value >= 3;
        });
        done = true;
    };
    host.StartTask(task());
    // value grows after each Step, so the checks see 0, 1 and 2 here, and 3 in the fourth frame.
    for (int i = 0; i < 3; ++i) {
        engine.Step(0.1);
        ++value;
    }
    EXPECT_FALSE(done);
    engine.Step(0.1);
    EXPECT_TRUE(done);
    EXPECT_EQ(checks, 4);  // once when awaited, then once a frame
}

TEST_F(TasksTest, StoppedByHandleTheFrameIsDestroyed) {
    auto alive = std::make_shared<int>(0);
    bool resumed = false;
    // A parameter taken by value is stored in the coroutine's frame, so the use count tells
    // whether that frame still exists.
    auto task = [&](std::shared_ptr<int> held) -> Task<> {
        co_await Wait(5);
        resumed = true;
        (void)held;
    };
    TaskHandle h = host.StartTask(task(alive));
    engine.Step(0.1);
    EXPECT_EQ(alive.use_count(), 2);
    h.Stop();
    EXPECT_FALSE(h.Running());
    EXPECT_EQ(alive.use_count(), 1) << "the frame and its locals are gone";
    engine.RunFor(6, 1);
    EXPECT_FALSE(resumed);
    h.Stop();  // twice is harmless
}

TEST_F(TasksTest, TaskStoppingItselfEndsAtItsNextAwait) {
    // Declared ahead of the task that refers to it. StartTask assigns it before the body first
    // runs, since the body waits for the next pass.
    TaskHandle self;
    int steps = 0;
    auto task = [&]() -> Task<> {
        ++steps;
        self.Stop();
        ++steps;  // still runs: the frame cannot go while it executes
        // The stop takes effect here: the task suspends and is not resumed, so the third increment
        // is not reached.
        co_await NextFrame();
        ++steps;
    };
    self = host.StartTask(task());
    engine.Step(0.1);
    engine.Step(0.1);
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(self.Running());
}

struct Ticker : engine::Component {
    int* ticks = nullptr;
    std::shared_ptr<int> held = std::make_shared<int>(0);
    // keep is a second owner of held, stored in the task's frame, so a frame left behind would
    // keep the int alive.
    Task<> Count(std::shared_ptr<int> keep) {
        for (;;) {
            co_await Wait(0.1);
            ++*ticks;
            (void)keep;
        }
    }
    // Started from Start, not the constructor, because the test sets ticks after AddComponent
    // returns.
    void Start() override { StartTask(Count(held)); }
};

TEST_F(TasksTest, TasksDieWithTheirHost) {
    int ticks = 0;
    GameObject& go = engine.CreateObject("Ticker");
    auto& t = go.AddComponent<Ticker>();
    t.ticks = &ticks;
    // Weak, so the test itself does not keep the int alive; it expires once the component's member
    // and the task's copy are both gone.
    std::weak_ptr<int> held = t.held;
    engine.RunFor(0.5, 0.1);
    EXPECT_GT(ticks, 0);
    go.Destroy();
    engine.Step(0.1);
    const int atDeath = ticks;
    EXPECT_TRUE(held.expired()) << "the task frame's copy went with the component";
    engine.RunFor(1, 0.1);
    EXPECT_EQ(ticks, atDeath);

    // A plain host too.
    bool ran = false;
    {
        // Ends with its block 0.1 seconds into the run, long before the task's wait of 1 second is
        // over.
        TaskHost local(engine.Tasks());
        auto task = [&]() -> Task<> {
            co_await Wait(1);
            ran = true;
        };
        local.StartTask(task());
        engine.Step(0.1);
    }
    engine.RunFor(2, 0.5);
    EXPECT_FALSE(ran);
    // Counts over the whole scheduler, so it covers the Ticker's task as well as the local host's.
    EXPECT_EQ(engine.Tasks().Count(), 0u);
}

TEST_F(TasksTest, NestedTasksRunInlineAndReturnValues) {
    auto inner = [&](int x) -> Task<int> {
        log.push_back(Stamp("inner " + std::to_string(x)));
        co_await Wait(0.5);
        co_return x * 2;
    };
    auto outer = [&]() -> Task<> {
        // Awaiting a task runs it within the same frame. inner(1) begins in frame 1 and returns 2
        // in frame 6, where inner(2) begins at once; it returns 4 in frame 11, and 2 + 4 gives the
        // logged 6.
        const int a = co_await inner(1);
        Task<int> b = inner(a);
        const int c = co_await b;
        log.push_back(Stamp("sum " + std::to_string(a + c)));
    };
    TaskHandle h = host.StartTask(outer());
    engine.RunFor(1.1, 0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"inner 1@1", "inner 2@6", "sum 6@11"}));
    EXPECT_FALSE(h.Running());
}

TEST_F(TasksTest, StoppingAnOuterTaskDestroysTheNestedChain) {
    auto alive = std::make_shared<int>(0);
    auto inner = [](std::shared_ptr<int> keep) -> Task<> {
        co_await Wait(10);
        (void)keep;
    };
    // alive is captured by reference, so the one extra owner is the parameter in inner's frame.
    // Stopping outer must destroy that frame too for the count to return to 1.
    auto outer = [&]() -> Task<> { co_await inner(alive); };
    TaskHandle h = host.StartTask(outer());
    engine.Step(0.1);
    EXPECT_EQ(alive.use_count(), 2);
    h.Stop();
    EXPECT_EQ(alive.use_count(), 1);
}

TEST_F(TasksTest, TaskStartsAnotherAndAwaitsIt) {
    auto child = [&]() -> Task<> {
        co_await Wait(0.3);
        log.push_back(Stamp("child"));
    };
    auto parent = [&]() -> Task<> {
        // Unlike a directly awaited task, this one is scheduled by itself and begins in frame 2 at
        // time 0.2; its wait ends at 0.5, in frame 5.
        TaskHandle c = host.StartTask(child());
        co_await c;
        log.push_back(Stamp("parent"));
    };
    host.StartTask(parent());
    engine.RunFor(1.0, 0.1);
    // The child starts on the frame after the parent began and waits 0.3 s; the
    // parent's check, later in the same pass, sees it ended.
    EXPECT_EQ(log, (std::vector<std::string>{"child@5", "parent@5"}));
}

TEST_F(TasksTest, AwaitingASceneLoad) {
    engine.Scenes().RegisterScene("main", [](engine::Scene& s) { s.CreateObject("MainRoot"); });
    bool loaded = false;
    // Starts as true so that the false from the unknown scene shows as a change.
    bool missing = true;
    auto task = [&]() -> Task<> {
        loaded = co_await engine.Scenes().LoadSceneAdditive("main");
        // Refused without waiting for a commit, so the task goes on in the same frame and logs
        // frame 2.
        missing = co_await engine.Scenes().LoadSceneAdditive("nowhere");
        log.push_back(Stamp("loaded"));
    };
    host.StartTask(task());
    engine.Step(0.1);
    EXPECT_FALSE(loaded);
    engine.Step(0.1);
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(missing);
    EXPECT_EQ(log, (std::vector<std::string>{"loaded@2"}));
    EXPECT_TRUE(engine.Scenes().Find("MainRoot"));
}

TEST_F(TasksTest, AwaitingATransferResumesOnTheLoopWithItsResponse) {
    // A client of our own, polled by a frame hook, and a URL the client refuses: the
    // failure arrives through Poll without touching the network.
    platform::HttpClient client;
    // Declared after client, so polling is disconnected before the client is destroyed.
    engine::ScopedConnection hook = engine.AddFrameHook([&] { client.Poll(); });
    platform::HttpResponse got;
    bool resumed = false;
    auto task = [&]() -> Task<> {
        got = co_await client.Download("gopher://127.0.0.1:1/", std::chrono::milliseconds(500));
        resumed = true;
    };
    host.StartTask(task());
    EXPECT_TRUE(engine.RunUntil([&] { return resumed; }, 5.0, 0.1));
    // No HTTP answer was received, so the status stays 0 and the reason is in error.
    EXPECT_EQ(got.status, 0);
    EXPECT_FALSE(got.error.empty());

    // A cancelled transfer never completes; the task still resumes, with an error.
    platform::HttpTransferPtr slow = client.Download("http://127.0.0.1:1/", std::chrono::milliseconds(500));
    resumed = false;
    auto waiter = [&]() -> Task<> {
        got = co_await slow;
        resumed = true;
    };
    host.StartTask(waiter());
    // The task has not begun yet, so its first co_await meets a transfer that is already
    // cancelled.
    slow->Cancel();
    engine.Step(0.1);
    engine.Step(0.1);
    EXPECT_TRUE(resumed);
    EXPECT_EQ(got.error, "transfer cancelled");
}

// A plain function: a lambda's captures live in the lambda, not in the task's frame.
Task<> WaitThenRecord(std::vector<int>& order, int n) {
    // The extra 0.05 puts each deadline midway between two 0.1 steps, so rounding cannot move two
    // tasks into one frame. order is held by reference and must outlive the task.
    co_await Wait(0.1 * n + 0.05);
    order.push_back(n);
}

TEST_F(TasksTest, ManyWaitingTasksWakeInTimeOrder) {
    std::vector<int> order;
    // Started from 9 down to 0, so waking in the order of starting would give the reverse of what
    // is expected.
    for (int i = 9; i >= 0; --i) host.StartTask(WaitThenRecord(order, i));
    engine.RunFor(2.0, 0.1);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(TasksTest, HostWithoutSchedulerDropsTheTask) {
    // Built without a scheduler, so StartTask has nowhere to queue the task and returns a handle
    // that is not running.
    TaskHost orphan;
    bool ran = false;
    auto task = [&]() -> Task<> {
        ran = true;
        co_return;
    };
    TaskHandle h = orphan.StartTask(task());
    EXPECT_FALSE(h.Running());
    engine.Step(0.1);
    EXPECT_FALSE(ran);
}

TEST_F(TasksTest, HandlesOutliveTheScheduler) {
    TaskHandle h;
    {
        Engine other(enginetest::ManualOptions());
        // Destroyed before other, so the task has ended and the scheduler is gone by the time h is
        // asked again.
        TaskHost local(other.Tasks());
        auto task = []() -> Task<> { co_await Wait(100); };
        h = local.StartTask(task());
        EXPECT_TRUE(h.Running());
    }
    EXPECT_FALSE(h.Running());
    h.Stop();
}

}  // namespace

namespace {

// A service event outlives every component listening to it.
struct Service {
    engine::Event<int> OnChanged;
};

struct Listening : engine::Component {
    Service* service = nullptr;
    std::vector<std::string>* log = nullptr;
    std::size_t* tasksAtDestroy = nullptr;
    void Awake() override {
        // Naming the component as owner removes the handler along with it, so the captured this is
        // not used after the component's end.
        service->OnChanged.Add([this](int n) { log->push_back("heard " + std::to_string(n)); }, *this);
    }
    void Start() override {
        // This closure is a temporary that ends with the statement, so it captures nothing; the
        // log pointer is passed as a parameter, which the task's frame keeps.
        StartTask([](std::vector<std::string>* out) -> Task<> {
            co_await Wait(1);
            out->push_back("resumed");
        }(log));
    }
    void OnDestroy() override { *tasksAtDestroy = TaskCount(); }
};

TEST_F(TasksTest, ADestroyedComponentIsNeverCalledAgainAndItsTasksNeverResume) {
    Service service;
    // Starts at a value the count does not reach here, so the 0 below proves that OnDestroy ran
    // and wrote it.
    std::size_t tasksAtDestroy = 99;
    GameObject& go = engine.CreateObject("Listener");
    auto& listener = go.AddComponent<Listening>();
    listener.service = &service;
    listener.log = &log;
    listener.tasksAtDestroy = &tasksAtDestroy;
    engine.Step(0.1);
    service.OnChanged(1);
    EXPECT_EQ(service.OnChanged.Count(), 1u);
    EXPECT_EQ(listener.TaskCount(), 1u);
    go.Destroy();
    engine.Step(0.1);
    // Runs well past the 1 second wait, so a task that was still alive would have logged
    // "resumed".
    engine.RunFor(2, 0.1);
    service.OnChanged(2);
    EXPECT_EQ(log, (std::vector<std::string>{"heard 1"})) << "no call after death, no resumed task";
    EXPECT_EQ(service.OnChanged.Count(), 0u) << "the dead listener's handler is gone";
    EXPECT_EQ(tasksAtDestroy, 0u) << "its tasks were stopped before OnDestroy ran";
}

}  // namespace
