// Drives a small scene through the automation driver in a headless front end on the
// manual clock: commands go in as lines, answers come back as JSON lines.
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/Subscriptions.h"
#include "engine/Inspectable.h"
#include "engine/sdl/FrontEnd.h"
#include "engine/ui/Bar.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/text/ArabicShaper.h"

namespace {

using namespace engine::ui;
using platform::Json;

// A game component with a field only tests read, like an answer option's.
class AnswerOption : public engine::Component, public engine::Inspectable {
public:
    bool isCorrectAnswer = true;
    // An empty optional means that this component has no field of that name, which is different
    // from a field whose value is false.
    std::optional<Json> Field(std::string_view name) const override {
        if (name == "isCorrectAnswer") return Json(isCorrectAnswer);
        return std::nullopt;
    }
};

// Tells whether its Start ran, as a scene's set-up would be done or not.
class StartMark : public engine::Component, public engine::Inspectable {
public:
    // Stays false from the building of the scene until Start runs, so reading it over "get Game
    // started" tells the two moments apart.
    bool started = false;
    void Start() override { started = true; }
    std::optional<Json> Field(std::string_view name) const override {
        if (name == "started") return Json(started);
        return std::nullopt;
    }
};

// Adds a named child with its RectTransform already placed. The anchor is a fraction of the
// parent, so {.5f, .5f} is its middle, and pos is the offset from there. The name becomes part of
// the path that commands use, such as "Menu/Play".
engine::GameObject& Widget(engine::GameObject& parent, const std::string& name, Vec2 anchor, Vec2 size, Vec2 pos) {
    auto& o = parent.CreateChild(name);
    o.AddComponent<RectTransform>().Place(anchor, size, pos);
    return o;
}

// Returns the button object, not the label. The caption sits in a child named "Label", yet the
// driver reports it as the text of the button itself, as the tree test checks for "Menu/Play".
engine::GameObject& MakeButton(engine::GameObject& parent, const std::string& name, const std::string& caption,
                               Vec2 pos) {
    auto& o = Widget(parent, name, {.5f, .5f}, {400, style::kButtonHeight}, pos);
    o.AddComponent<Image>(style::kPrimary).SetCornerRadius(style::kButtonRadius);
    o.AddComponent<Button>();
    auto& label = o.CreateChild("Label");
    label.AddComponent<RectTransform>().Stretch();
    label.AddComponent<Text>(caption, style::kFontButton).SetAlignment(HAlign::Center);
    return o;
}

// The demo: a menu with a title, a play button (opens the game scene), a locked button,
// a name field, a progress bar and a hidden panel that a tap shows after a second.
void BuildMenu(engine::Scene& scene) {
    auto& root = scene.CreateObject("Menu");
    root.AddComponent<RectTransform>().Stretch();
    root.AddComponent<Canvas>();
    auto& title = Widget(root, "Title", {.5f, 1}, {500, 80}, {0, -60});
    title.AddComponent<Text>("قلعة الأسئلة", style::kFontTitle);
    auto& play = MakeButton(root, "Play", "ابدأ", {0, 100});
    play.AddComponent<AnswerOption>();
    auto& playButton = *play.GetComponent<Button>();
    // The handler holds a reference to the scene, so it may run only while that scene lives; the
    // button that fires it belongs to the same scene.
    playButton.OnClick.Add([&scene] { scene.World().LoadScene("game"); }, playButton);
    auto& locked = MakeButton(root, "Locked", "مغلق", {0, 0});
    locked.GetComponent<Button>()->SetInteractable(false);
    auto& field = Widget(root, "Name", {.5f, .5f}, {400, 70}, {0, -100});
    field.AddComponent<Image>(style::kInputBack);
    auto& shown = field.CreateChild("Value");
    shown.AddComponent<RectTransform>().Stretch();
    shown.AddComponent<Text>("", style::kFontBody, style::kInputText);
    field.AddComponent<InputField>();
    auto& bar = Widget(root, "Progress", {.5f, 0}, {400, 20}, {0, 80});
    // The find and get commands read this 40 back as the bar's value.
    bar.AddComponent<Bar>().SetValue(40);
    auto& later = MakeButton(root, "ShowLater", "لاحقاً", {0, -200});
    auto& panel = Widget(root, "Later", {.5f, .5f}, {300, 60}, {0, -300});
    panel.AddComponent<Text>("وصلت");
    // Starts hidden, so that finding it by bare name fails, tapping it is refused and wait-active
    // has something to wait for.
    panel.SetActive(false);
    auto* host = later.GetComponent<Button>();
    // The panel is held by handle because it may be gone by the time the task resumes a second
    // later; the check after the wait covers that case.
    host->OnClick.Add([host, handle = panel.GetHandle()] {
        // The handle is passed as a parameter, not captured. A coroutine copies its parameters
        // into its own frame, while captures stay in the lambda object, a temporary that is
        // destroyed before the wait is over.
        host->StartTask([](engine::Handle<engine::GameObject> p) -> engine::Task<> {
            co_await engine::Wait(1);
            if (p) p->SetActive(true);
        }(handle));
    }, *host);
}

void BuildGame(engine::Scene& scene) {
    auto& root = scene.CreateObject("Game");
    root.AddComponent<RectTransform>().Stretch();
    root.AddComponent<StartMark>();
    MakeButton(root, "Under", "تحت", {0, 0});
    // A full-screen panel above the button, as a dialog's veil would be.
    auto& cover = Widget(root, "Cover", {.5f, .5f}, {540, 960}, {0, 0});
    cover.AddComponent<Image>(style::kOverlay);
}

// The driver answers on standard output in a real run; here its reply hook records.
class CapturingAutomation : public testing::Test {
protected:
    testutil::Subscriptions subs;
    void SetUp() override {
        engine::sdl::FrontEndOptions options;
        options.headless = true;
        // Game time moves only by what each Step call is given, so waits of many game seconds take
        // little real time and give the same result on each run.
        options.manualClock = true;
        options.seed = 1;
        auto open = engine::sdl::FrontEnd::Open(options);
        ASSERT_TRUE(open.frontEnd) << open.error;
        fe = std::move(open.frontEnd);
        auto& scenes = fe->GetEngine().Scenes();
        scenes.RegisterScene("menu", BuildMenu);
        scenes.RegisterScene("game", BuildGame);
        scenes.LoadScene("menu");
        engine::automation::DriverHooks hooks;
        hooks.screenshot = [this](const std::filesystem::path& f) { return fe->SaveScreenshot(f).error; };
        // The hooks capture this fixture and write into its answers, so the driver must not
        // outlive them.
        hooks.reply = [this](const std::string& line) { answers.push_back(line); };
        driver = std::make_unique<engine::automation::Driver>(fe->GetEngine(), fe->Ui(), std::move(hooks));
        // LoadScene does not finish the change by itself: these two frames let the menu load and
        // start before the first command comes in.
        fe->Step(1.0 / 60);
        fe->Step(1.0 / 60);
    }
    // Members are destroyed in reverse order, which would take answers away before the driver
    // whose reply hook writes to it. Resetting the driver here removes it first, while the front
    // end it works on is still alive.
    void TearDown() override { driver.reset(); }

    // Sends one line and runs frames until it is answered (bounded in game time).
    Json Send(const std::string& line, double maxSeconds = 30) {
        const std::size_t before = answers.size();
        driver->Submit(line);
        // Steps in frames of 0.05 s, so the default limit of 30 s allows about 600 frames. The
        // loop ends in the first frame that brings an answer.
        for (double t = 0; answers.size() == before && t < maxSeconds; t += 0.05) fe->Step(0.05);
        // A missing answer becomes an ordinary failed reply, so the caller's own checks report it
        // instead of reading past the recorded answers.
        if (answers.size() == before) return Json{{"ok", false}, {"error", "no answer"}};
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns Json.
        EXPECT_EQ(answers.size(), before + 1) << "one answer per command";
        EXPECT_EQ(answers.back().find('\n'), std::string::npos);
        auto parsed = platform::ParseJson(answers.back());
        return parsed ? *parsed : Json{{"ok", false}, {"error", "not JSON: " + answers.back()}};
    }

    std::unique_ptr<engine::sdl::FrontEnd> fe;
    std::unique_ptr<engine::automation::Driver> driver;
    std::vector<std::string> answers;
};

TEST_F(CapturingAutomation, SceneTreeFindAndGet) {
    // Comparing the whole object also rules out extra fields in the reply.
    EXPECT_EQ(Send("scene"), (Json{{"ok", true}, {"scene", "menu"}}));

    Json tree = Send("tree");
    ASSERT_TRUE(tree["ok"].get<bool>());
    // Stays null if no object has the wanted path, which the assertion after the loop turns into a
    // clear failure.
    Json play;
    for (auto& o : tree["objects"])
        if (o["path"] == "Menu/Play") play = o;
    ASSERT_FALSE(play.is_null());
    EXPECT_EQ(play["kind"], "button");
    EXPECT_EQ(play["text"], "ابدأ");
    EXPECT_EQ(play["shaped"], platform::text::ArabicShaper::Shape("ابدأ"));
    EXPECT_EQ(play["interactable"], true);
    EXPECT_EQ(play["active"], true);

    Json found = Send("find Later");  // inactive: not found by name...
    EXPECT_FALSE(found["ok"].get<bool>());
    found = Send("find Menu/Later");  // ...but by its path
    EXPECT_EQ(found["object"]["active"], false);
    EXPECT_EQ(Send("find Progress")["object"]["value"], 40);

    EXPECT_EQ(Send("get Play isCorrectAnswer"), (Json{{"ok", true}, {"value", true}}));
    EXPECT_EQ(Send("get Progress value")["value"], 40);
    EXPECT_EQ(Send("get Title text")["value"], "قلعة الأسئلة");
    Json missing = Send("get Title nothing");
    EXPECT_FALSE(missing["ok"].get<bool>());
    EXPECT_NE(missing["error"].get<std::string>().find("nothing"), std::string::npos);
}

TEST_F(CapturingAutomation, TapAndTypeRefuseWhatAPlayerCouldNotDo) {
    struct Case {
        const char* line;
        const char* errorPart;
    };
    // Each line must fail for its own reason, so a part of the error text is checked as well as
    // the failed status. The last one shows that a time limit that is not a number is refused.
    for (const Case& c : {Case{"tap Nobody", "no active object"}, Case{"tap Locked", "not interactable"},
                          Case{"tap Menu/Later", "not active"}, Case{"tap Title", "not a button"},
                          Case{"type Play hello", "not an input field"}, Case{"frobnicate", "unknown command"},
                          Case{"wait-scene x nope", "not a number"}}) {
        Json r = Send(c.line);
        EXPECT_FALSE(r["ok"].get<bool>()) << c.line;
        EXPECT_NE(r.value("error", std::string()).find(c.errorPart), std::string::npos) << c.line << ": " << r;
    }
    // Without quotes the rest of the line is the value, inner spaces included.
    Json typed = Send("type Name علي بن أحمد");
    EXPECT_EQ(typed["value"], "علي بن أحمد");
    // Quotes keep the two leading spaces, and typing adds to what the field already holds instead
    // of replacing it.
    EXPECT_EQ(Send("type Name \"  x\"")["value"], "علي بن أحمد  x");
    EXPECT_EQ(Send("find Name")["object"]["text"], "علي بن أحمد  x");

    EXPECT_TRUE(Send("tap Play")["ok"].get<bool>());
    EXPECT_TRUE(Send("wait-scene game 2")["ok"].get<bool>());
    Json covered = Send("tap Under");
    EXPECT_FALSE(covered["ok"].get<bool>());
    EXPECT_NE(covered["error"].get<std::string>().find("covered by \"Game/Cover\""), std::string::npos);
}

// A command queued behind wait-scene runs once the new scene has started. Before, the
// wait answered in the frame after the load, before the scene's Start, and the next
// command in the same frame found it not yet set up.
TEST_F(CapturingAutomation, WaitSceneAnswersOnceTheSceneHasStarted) {
    const std::size_t before = answers.size();
    // All three lines go in before any frame runs, so the last two wait in the queue. Send would
    // step frames between them and hide the order under test.
    for (const char* line : {"tap Play", "wait-scene game 2", "get Game started"}) driver->Submit(line);
    // 200 frames of 1/60 s are about 3.3 s, enough to outlast the 2 s limit of wait-scene.
    for (int frame = 0; answers.size() < before + 3 && frame < 200; ++frame) fe->Step(1.0 / 60);
    ASSERT_EQ(answers.size(), before + 3);
    const Json started = platform::ParseJson(answers.back()).value_or(Json());
    EXPECT_EQ(started.value("value", Json()), Json(true)) << answers.back();
}

TEST_F(CapturingAutomation, WaitsRunOnGameTime) {
    auto& engine = fe->GetEngine();
    ASSERT_TRUE(Send("tap ShowLater")["ok"].get<bool>());
    const double start = engine.Time().time;
    Json active = Send("wait-active Later 5");
    EXPECT_TRUE(active["ok"].get<bool>()) << active;
    // The panel appears one game second after the tap. The upper bound leaves room for the few
    // 0.05 s frames in which the task resumes and the wait notices it.
    EXPECT_GE(engine.Time().time - start, 1.0);
    EXPECT_LT(engine.Time().time - start, 1.5);
    EXPECT_TRUE(Send("wait-text Later وصلت 1")["ok"].get<bool>());

    // The title never changes, so this wait runs into its limit, and the error names the command
    // that gave up.
    Json late = Send("wait-text Title \"something else\" 2");
    EXPECT_FALSE(late["ok"].get<bool>());
    EXPECT_NE(late["error"].get<std::string>().find("wait-text Title"), std::string::npos);
    Json slow = Send("wait-scene game 0.5");
    EXPECT_FALSE(slow["ok"].get<bool>());

    const double before = engine.Time().time;
    EXPECT_TRUE(Send("sleep 3")["ok"].get<bool>());
    EXPECT_GE(engine.Time().time - before, 3.0);

    // Scaled time: a 10x run sleeps 3 game seconds in a tenth of the frames.
    engine.SetTimeScale(10);
    const double unscaled = engine.Time().unscaledTime;
    EXPECT_TRUE(Send("sleep 3")["ok"].get<bool>());
    // At scale 10 a step of 0.05 s is 0.5 s of game time, so 3 s need about six steps, or 0.3 s
    // unscaled. At scale 1 they would need 60 steps and 3 s.
    EXPECT_LT(engine.Time().unscaledTime - unscaled, 0.5);
}

TEST_F(CapturingAutomation, BackKeyScreenshotLogsAndQuit) {
    int backs = 0;
    subs += fe->GetEngine().GetInput().OnBack.Add([&] { ++backs; });
    EXPECT_TRUE(Send("key back")["ok"].get<bool>());
    // Gives the key press one more frame to reach the OnBack handlers.
    fe->Step(1.0 / 60);
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(Send("key hyper")["ok"].get<bool>());

    const auto file = std::filesystem::temp_directory_path() / ("qilaa_shot_" + std::to_string(::getpid()) + ".png");
    Json shot = Send("screenshot " + file.string());
    ASSERT_TRUE(shot["ok"].get<bool>()) << shot;
    // Loading the file again proves that it is a readable image of the default window size. The
    // surface belongs to the caller, hence the SDL_FreeSurface below.
    SDL_Surface* png = IMG_Load(file.c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 540);
    EXPECT_EQ(png->h, 960);
    SDL_FreeSurface(png);
    std::filesystem::remove(file);

    Send("logs");  // drop what set-up wrote
    platform::Log::Info("hello from the test");
    Json logs = Send("logs");
    // Reading the log empties it, so only the line written since the last read may be here, and
    // the read after this one finds none.
    ASSERT_EQ(logs["lines"].size(), 1u);
    EXPECT_NE(logs["lines"][0].get<std::string>().find("hello from the test"), std::string::npos);
    EXPECT_EQ(Send("logs")["lines"].size(), 0u);

    EXPECT_TRUE(Send("quit")["ok"].get<bool>());
    // Quitting only raises a request: the engine is still there to be asked about it.
    EXPECT_TRUE(fe->GetEngine().QuitRequested());
}

TEST_F(CapturingAutomation, CommandsAfterAWaitAnswerInOrder) {
    driver->Submit("sleep 1");
    driver->Submit("scene");
    driver->Submit("");
    driver->Submit("scene");
    // The empty line gets no answer, so four submitted lines give three. Both scene commands could
    // be answered at once but must wait for the sleep ahead of them.
    for (int i = 0; i < 200 && answers.size() < 3; ++i) fe->Step(0.05);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_NE(answers[0].find("\"time\""), std::string::npos);
    // Compared as raw text, which also fixes the compact form and the order of the keys.
    EXPECT_EQ(answers[1], "{\"ok\":true,\"scene\":\"menu\"}");
}

}  // namespace
