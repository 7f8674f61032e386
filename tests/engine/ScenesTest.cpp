/*
 * Checks how scenes are loaded, replaced, added and unloaded, and how objects are made from named
 * templates. SetUp registers three builders and listens for changes of the active scene; a test
 * then queues loads, steps the engine and compares the log, the recorded changes and what Find
 * returns. LoadScene replaces what is loaded apart from the persistent scene, while
 * LoadSceneAdditive builds beside it and reports through a Completion. Both do their work at a
 * commit, so results are read after a Step.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/ManualEngine.h"
#include "engine/Recorder.h"

using engine::Completion;
using engine::Engine;
using engine::GameObject;
using engine::Handle;
using engine::Scene;
using enginetest::CallLog;
using enginetest::Recorder;

namespace {

class ScenesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"intro", "main", "map"}) {
            // The builder runs long after this loop, so name is captured by value; the pointer
            // stays valid because it refers to a string literal.
            engine.Scenes().RegisterScene(name, [this, name](Scene& scene) {
                GameObject& root = scene.CreateObject(std::string(name) + "Root");
                root.AddComponent<Recorder>(log, name, false);
                root.CreateChild("Panel");
            });
        }
        changes = engine.Scenes().OnActiveSceneChanged.Add(
            [this](const std::string& from, const std::string& to) { seen.emplace_back(from, to); });
    }

    // The order of these members matters, as they are destroyed in reverse: changes disconnects
    // first, then the engine shuts down and still logs OnDestroy calls, so log and seen must
    // outlast it.
    CallLog log;
    std::vector<std::pair<std::string, std::string>> seen;
    Engine engine{enginetest::ManualOptions()};
    engine::ScopedConnection changes;
};

TEST_F(ScenesTest, ReplacingLoadSwapsScenesAtTheCommitAndKeepsSurvivors) {
    GameObject& keeper = engine.CreateObject("Keeper");
    keeper.AddComponent<Recorder>(log, "keeper", false);
    // Moves the object into the persistent scene, which a replacing load leaves alone; Loose stays
    // behind and shows the contrast.
    engine.DontDestroyOnLoad(keeper);
    GameObject& loose = engine.CreateObject("Loose");
    Handle<GameObject> looseHandle = loose.GetHandle();

    ASSERT_TRUE(engine.Scenes().LoadScene("intro"));
    EXPECT_EQ(engine.ActiveSceneName(), "") << "loads wait for the commit";
    engine.Step(0.1);
    EXPECT_EQ(engine.ActiveSceneName(), "intro");
    EXPECT_FALSE(looseHandle) << "objects of the replaced scene go";
    Handle<GameObject> introRoot = engine.Scenes().Find("introRoot");
    ASSERT_TRUE(introRoot);
    EXPECT_EQ(engine.Scenes().Find("introRoot/Panel")->Path(), "introRoot/Panel");

    ASSERT_TRUE(engine.Scenes().LoadScene("main"));
    engine.Step(0.1);
    EXPECT_FALSE(introRoot);
    EXPECT_TRUE(keeper.Alive());
    EXPECT_EQ(&keeper.GetScene(), &engine.Scenes().PersistentScene());
    EXPECT_EQ(engine.Scenes().LoadedSceneNames(), std::vector<std::string>{"main"});
    // The first change starts from an empty name because no named scene was active before.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"", "intro"}, {"intro", "main"}}));
    // The old scene ended before the new one woke; the survivor never restarted.
    EXPECT_EQ(log, (CallLog{"keeper.Awake", "keeper.OnEnable", "intro.Awake", "intro.OnEnable", "keeper.Start",
                            "intro.Start", "intro.OnDisable", "intro.OnDestroy", "main.Awake", "main.OnEnable",
                            "main.Start"}));
}

TEST_F(ScenesTest, UnknownSceneIsRefusedAndNothingChanges) {
    engine.Scenes().LoadScene("intro");
    engine.Step(0.1);
    EXPECT_FALSE(engine.Scenes().LoadScene("nowhere"));
    // An unknown name gives a Completion that is already done and failed, so a caller that waits
    // on it is not left hanging.
    Completion c = engine.Scenes().LoadSceneAdditive("nowhere");
    EXPECT_TRUE(c.Done());
    EXPECT_FALSE(c.Succeeded());
    engine.Step(0.1);
    EXPECT_EQ(engine.ActiveSceneName(), "intro");
    EXPECT_TRUE(engine.Scenes().Find("introRoot"));
}

TEST_F(ScenesTest, AdditiveLoadBuildsBesideTheActiveScene) {
    engine.Scenes().LoadScene("intro");
    engine.Step(0.1);
    Completion c = engine.Scenes().LoadSceneAdditive("main");
    EXPECT_FALSE(c.Done());
    engine.Step(0.1);
    ASSERT_TRUE(c.Done());
    EXPECT_TRUE(c.Succeeded());
    EXPECT_EQ(engine.ActiveSceneName(), "intro");
    EXPECT_TRUE(engine.Scenes().Find("introRoot"));
    EXPECT_TRUE(engine.Scenes().Find("mainRoot"));

    Completion again = engine.Scenes().LoadSceneAdditive("main");
    engine.Step(0.1);
    EXPECT_TRUE(again.Done());
    EXPECT_FALSE(again.Succeeded()) << "a scene is loaded once";

    // The start-up hand-over: the intro goes and the main scene remains, now active.
    Completion unload = engine.Scenes().UnloadScene("intro");
    engine.Step(0.1);
    EXPECT_TRUE(unload.Succeeded());
    EXPECT_EQ(engine.ActiveSceneName(), "main");
    EXPECT_FALSE(engine.Scenes().Find("introRoot"));
    EXPECT_EQ(seen.back(), (std::pair<std::string, std::string>{"intro", "main"}));
    // Choosing the scene that is already active succeeds; choosing one that is no longer loaded is
    // refused.
    EXPECT_TRUE(engine.Scenes().SetActiveScene("main"));
    EXPECT_FALSE(engine.Scenes().SetActiveScene("intro"));
}

TEST_F(ScenesTest, ObjectsCreatedDuringABuildBelongToThatScene) {
    // Creates through the engine and ignores the Scene it is given, to show that the object goes
    // to the scene being built although intro is the active one.
    engine.Scenes().RegisterScene("lazy", [this](Scene&) { engine.CreateObject("MadeByEngine"); });
    engine.Scenes().LoadScene("intro");
    engine.Step(0.1);
    engine.Scenes().LoadSceneAdditive("lazy");
    engine.Step(0.1);
    Handle<GameObject> made = engine.Scenes().Find("MadeByEngine");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetScene().Name(), "lazy");
    EXPECT_EQ(engine.ActiveSceneName(), "intro");
}

TEST_F(ScenesTest, SurvivorMovesWithItsRootAndChildrenComeAlong) {
    GameObject& root = engine.CreateObject("Holder");
    GameObject& child = root.CreateChild("Child");
    // Asked for the child, but the whole tree is moved: Holder survives the load too, and the path
    // through it still works.
    engine.DontDestroyOnLoad(child);
    engine.Scenes().LoadScene("map");
    engine.Step(0.1);
    EXPECT_TRUE(child.Alive());
    EXPECT_TRUE(engine.Scenes().Find("Holder/Child"));
}

struct Marker : engine::Component {
    int value = 0;
    explicit Marker(int v) : value(v) {}
};

TEST_F(ScenesTest, TemplatesInstantiateByName) {
    // The builder gets a root that already exists and bears the template's name; it adds just what
    // goes below.
    engine.Scenes().RegisterTemplate("Tovaro", [](GameObject& root) {
        root.CreateChild("Inner").AddComponent<Marker>(7);
    });
    // The object and its children are there when the call returns, with no Step in between.
    Handle<GameObject> made = engine.Instantiate("Tovaro");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Name(), "Tovaro");
    ASSERT_NE(made->GetComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(made->GetComponentInChildren<Marker>()->value, 7);
    Handle<GameObject> second = engine.Instantiate("Tovaro");
    EXPECT_NE(made, second) << "every instance is its own object";
    EXPECT_FALSE(engine.Instantiate("Missing"));
    // Two instances now carry a Marker, and the search returns the one created first.
    EXPECT_EQ(engine.Scenes().FindComponent<Marker>(), made->GetComponentInChildren<Marker>());
}

}  // namespace
