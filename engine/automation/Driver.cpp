/*
 * Executes text commands against the running UI and reports the outcome of each through the reply
 * hook. Submit only queues a line; Pump, called from the engine's frame hook, takes lines in order
 * and passes them to Run, which splits off the words and picks a handler from kCommands. A handler
 * finds its object with Resolve, then either replies at once through Answer or Fail, or sets
 * wait_. While wait_ is set, Pump leaves the queue alone, so replies keep the order of the
 * commands.
 */
#include "engine/automation/Driver.h"

#include <charconv>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Inspectable.h"
#include "engine/ui/Bar.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ParticleBurst.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "platform/Log.h"

namespace engine::automation {
namespace {

using platform::Json;
constexpr double kDefaultTimeout = 10;

// The offsets let Type and WaitText cut text out of the line exactly as written, with its inner
// spacing. For a quoted word, text holds the decoded string, while begin and end still take in the
// quotes.
struct Token {
    std::string text;
    std::size_t begin = 0;  // where the token starts in the argument text
    std::size_t end = 0;
    bool quoted = false;
};

// Words split by spaces; a word starting with '"' is a JSON string (with escapes).
std::optional<std::vector<Token>> Tokenize(std::string_view s, std::string& error) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] == ' ' || s[i] == '\t') {
            ++i;
            continue;
        }
        Token t;
        t.begin = i;
        if (s[i] == '"') {
            // Looks for the closing quote. A backslash skips the character after it, so \" doesn't
            // end the text; a backslash at the very end pushes j past the size, which the check
            // below also reports as unterminated.
            std::size_t j = i + 1;
            for (; j < s.size() && s[j] != '"'; ++j)
                if (s[j] == '\\') ++j;
            if (j >= s.size()) {
                error = "unterminated quoted text";
                return std::nullopt;
            }
            auto parsed = platform::ParseJson(s.substr(i, j + 1 - i));
            if (!parsed || !parsed->is_string()) {
                error = "bad quoted text";
                return std::nullopt;
            }
            t.text = parsed->get<std::string>();
            t.quoted = true;
            // No space is needed after the closing quote: "a"b gives two tokens. A quote inside a
            // word has no special meaning, so ab"c is a single token.
            i = j + 1;
        } else {
            std::size_t j = i;
            while (j < s.size() && s[j] != ' ' && s[j] != '\t') ++j;
            t.text = std::string(s.substr(i, j - i));
            i = j;
        }
        t.end = i;
        tokens.push_back(std::move(t));
    }
    return tokens;
}

// The whole word must be a finite number of zero or more: "2.5" and "0" pass, while "5s", "-1",
// "inf" and an empty word don't. WaitText relies on this to tell a time-out from ordinary text.
std::optional<double> Seconds(std::string_view s) {
    double v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v) || v < 0) return std::nullopt;
    return v;
}

// The first match wins, so the order matters: an object with both a Button and an Image is
// reported as "button", and "rect" is left for objects with none of the kinds above it.
const char* KindOf(const GameObject& o) {
    if (o.GetComponent<ui::InputField>()) return "input";
    if (o.GetComponent<ui::Toggle>()) return "toggle";
    if (o.GetComponent<ui::Button>()) return "button";
    if (o.GetComponent<ui::ScrollView>()) return "scroll";
    if (o.GetComponent<ui::Bar>()) return "bar";
    if (o.GetComponent<ui::Text>()) return "text";
    if (o.GetComponent<ui::Image>()) return "image";
    if (o.GetComponent<ui::ParticleBurst>()) return "particles";
    if (o.GetComponent<ui::RectTransform>()) return "rect";
    return "object";
}

// The text a player reads on the object: its own, or a button's caption below it.
const ui::Text* TextOf(const GameObject& o) {
    if (auto* t = o.GetComponent<ui::Text>()) return t;
    if (auto* field = o.GetComponent<ui::InputField>()) return field->TextComponent();
    if (o.GetComponent<ui::Selectable>()) return o.GetComponentInChildren<ui::Text>();
    return nullptr;
}

// Objects without one of these components give JSON null, which Describe passes on as it is.
Json ValueOf(const GameObject& o) {
    if (auto* f = o.GetComponent<ui::InputField>()) return f->Value();
    if (auto* t = o.GetComponent<ui::Toggle>()) return t->IsOn();
    if (auto* b = o.GetComponent<ui::Bar>()) return b->Value();
    if (auto* s = o.GetComponent<ui::ScrollView>()) return s->NormalizedPosition();
    return nullptr;
}

// An object counts as within itself, so Tap accepts a hit on the target as well as on something
// below it.
bool Within(const GameObject* o, const GameObject* ancestor) {
    for (; o; o = o->Parent())
        if (o == ancestor) return true;
    return false;
}

}  // namespace

Driver::Driver(Engine& engine, ui::UiSystem& ui, DriverHooks hooks)
    : engine_(engine), ui_(ui), hooks_(std::move(hooks)) {
    // The callback captures this, so it must not run once the driver is gone; the connection is
    // therefore held as a member. Copying is deleted, since a copy would not be the object that
    // the callback points to.
    hook_ = engine_.AddFrameHook([this] { Pump(); });
}

Driver::~Driver() = default;

void Driver::Submit(std::string line) { queue_.push_back(std::move(line)); }

void Driver::Answer(Json reply) {
    Json out = Json::object();
    out["ok"] = true;
    // Copied after "ok" is set, so a reply must not carry a key of that name, or it would replace
    // the flag.
    for (auto& [k, v] : reply.items()) out[k] = v;
    if (hooks_.reply) hooks_.reply(platform::WriteJson(out, platform::JsonFormat{",", ","}));
}

void Driver::Fail(std::string_view error) {
    Json out = Json::object();
    out["ok"] = false;
    out["error"] = std::string(error);
    if (hooks_.reply) hooks_.reply(platform::WriteJson(out, platform::JsonFormat{",", ","}));
}

// Goes on until the queue is empty or a wait is still open, so several commands can run in one
// frame. A wait that Run has just started is tested on the next pass of this loop, so one that is
// already met is answered in the same frame. A wait that times out fails only its own command; the
// lines after it still run.
void Driver::Pump() {
    while (true) {
        if (wait_) {
            // Tested before the deadline, so a condition that comes true in the frame in which the
            // time runs out still counts as met.
            if (wait_->done()) {
                // Copied out first, because reset destroys the stored function. With wait_ cleared
                // before the reply goes out, a reply hook that asks Idle no longer sees this wait.
                auto answer = wait_->answer;
                wait_.reset();
                Answer(answer ? answer() : Json::object());
            } else if (engine_.Time().time >= wait_->deadline) {
                auto error = std::move(wait_->timeoutError);
                wait_.reset();
                Fail(error);
            } else {
                return;
            }
        }
        if (queue_.empty()) return;
        std::string line = std::move(queue_.front());
        queue_.pop_front();
        Run(line);
    }
}

void Driver::StartWait(double seconds, std::function<bool()> done, std::function<Json()> answer, std::string timeout) {
    // The deadline is in engine time: a 10 second wait begun at 12 ends at 22. This replaces
    // whatever is in wait_, which is fine because Pump runs a command only when no wait is open.
    wait_ = Wait{std::move(done), std::move(answer), engine_.Time().time + seconds,
                 std::move(timeout) + " (waited " + platform::FloatText(static_cast<float>(seconds)) + " s)"};
}

// Walks depth first from the UI's roots, parents before children. Inactive objects are included;
// those being destroyed are left out.
std::vector<GameObject*> Driver::AllObjects() const {
    std::vector<GameObject*> all;
    std::vector<GameObject*> stack;
    for (GameObject* root : ui_.Roots()) {
        stack.push_back(root);
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            // Skipping here also leaves out everything below the object, as its children are never
            // pushed.
            if (o->IsDestroying()) continue;
            all.push_back(o);
            // Pushed last to first, so that the first child is popped first: a root with children
            // A (holding A1) and B is listed as root, A, A1, B.
            for (std::size_t i = o->ChildCount(); i-- > 0;) stack.push_back(o->Child(i));
        }
    }
    return all;
}

GameObject* Driver::Resolve(std::string_view ref, std::string& error) const {
    if (ref.empty()) {
        error = "no object given";
        return nullptr;
    }
    // A name without a slash must match exactly one active object. Several matches are an error
    // that lists their paths, rather than a silent pick. With no match the lookup below gets its
    // turn, and like a path it can return an inactive object, so callers that need an active one
    // must check for themselves.
    if (ref.find('/') == std::string_view::npos) {
        std::vector<GameObject*> matches;
        for (GameObject* o : AllObjects())
            if (o->ActiveInHierarchy() && o->Name() == ref) matches.push_back(o);
        if (matches.size() == 1) return matches.front();
        if (matches.size() > 1) {
            error = "\"" + std::string(ref) + "\" names " + std::to_string(matches.size()) + " active objects:";
            for (auto* m : matches) error += " " + m->Path();
            error += "; use a path";
            return nullptr;
        }
    }
    // A path, or the name of a root that is inactive.
    if (auto found = engine_.Scenes().Find(ref); found && !found->IsDestroying()) return found.Get();
    error = "no active object named \"" + std::string(ref) + "\"";
    if (ref.find('/') != std::string_view::npos) error = "no object at path \"" + std::string(ref) + "\"";
    return nullptr;
}

// Keys that don't apply are present with null, so a reader can count on them. Only "rect" may be
// missing.
Json Driver::Describe(const GameObject& o) {
    Json j = Json::object();
    j["path"] = o.Path();
    j["name"] = o.Name();
    j["active"] = o.ActiveInHierarchy();
    j["kind"] = KindOf(o);
    const ui::Text* text = TextOf(o);
    j["text"] = text ? Json(text->Logical()) : Json(nullptr);
    j["shaped"] = text ? Json(text->Shaped()) : Json(nullptr);
    const auto* sel = o.GetComponent<ui::Selectable>();
    j["interactable"] = sel ? Json(sel->IsInteractable()) : Json(nullptr);
    j["value"] = ValueOf(o);
    // Left out for inactive objects and those without a RectTransform. Otherwise it is x, y, width
    // and height, each rounded to a whole number.
    if (const auto* rt = o.GetComponent<ui::RectTransform>(); rt && o.ActiveInHierarchy()) {
        const ui::RectF r = rt->ScreenRect();
        j["rect"] = Json::array({std::lround(r.x), std::lround(r.y), std::lround(r.w), std::lround(r.h)});
    }
    return j;
}

// rest is a view into the line that Pump holds while the command runs, and the token offsets count
// from its start. A handler that starts a wait must copy what it needs into its lambdas, because
// the call is gone by the time they run.
struct Driver::Call {
    Driver& driver;
    std::vector<Token> args;
    std::string_view rest;

    // Whether the command got between min and max words; says how to use it otherwise.
    bool Need(std::size_t min, std::size_t max, std::string_view usage) {
        if (args.size() >= min && args.size() <= max) return true;
        // The reply is sent here, so a caller that gets false must return without answering again.
        // Timeout follows the same rule.
        driver.Fail("usage: " + std::string(usage));
        return false;
    }
    // An optional trailing time-out in seconds.
    bool Timeout(std::size_t index, double& seconds) {
        seconds = kDefaultTimeout;
        // Leaving the word out is no error: the default set above stands.
        if (args.size() <= index) return true;
        auto s = Seconds(args[index].text);
        if (!s) {
            driver.Fail("not a number of seconds: \"" + args[index].text + "\"");
            return false;
        }
        seconds = *s;
        return true;
    }
};

// A new command needs a row here as well as its handler. Get, Tap, Type and Key are overloaded;
// the type of Command::run selects the versions that take a Call. The order of the rows is the
// order in the unknown-command message.
const Driver::Command Driver::kCommands[] = {
    {"scene", &Driver::Scene},
    {"tree", &Driver::Tree},
    {"find", &Driver::Find},
    {"get", &Driver::Get},
    {"tap", &Driver::Tap},
    {"type", &Driver::Type},
    {"key", &Driver::Key},
    {"wait-scene", &Driver::WaitScene},
    {"wait-active", &Driver::WaitActive},
    {"wait-text", &Driver::WaitText},
    {"sleep", &Driver::Sleep},
    {"screenshot", &Driver::Screenshot},
    {"logs", &Driver::Logs},
    {"quit", &Driver::Quit},
};

void Driver::Run(const std::string& raw) {
    // Surrounding blanks are trimmed, and so is a trailing '\r', so lines ending in CR LF work
    // like those ending in LF.
    std::string_view line = raw;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
    if (line.empty()) return;  // blank lines get no answer
    const std::size_t space = line.find_first_of(" \t");
    const std::string_view command = line.substr(0, space);
    const std::string_view rest = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
    for (const Command& c : kCommands) {
        if (c.name != command) continue;
        std::string error;
        auto tokens = Tokenize(rest, error);
        // The words are split before the handler sees them, so badly quoted text fails here for
        // any command, even one that takes free text.
        if (!tokens) return Fail(std::string(command) + ": " + error);
        Call call{*this, std::move(*tokens), rest};
        return (this->*c.run)(call);
    }
    std::string names;
    for (const Command& c : kCommands) names += (names.empty() ? "" : ", ") + std::string(c.name);
    Fail("unknown command \"" + std::string(command) + "\" (" + names + ")");
}

void Driver::Scene(Call& call) {
    if (call.Need(0, 0, "scene")) Answer({{"scene", engine_.ActiveSceneName()}});
}

void Driver::Tree(Call& call) {
    if (!call.Need(0, 0, "tree")) return;
    Json objects = Json::array();
    // Inactive objects are listed too, with "active" false.
    for (GameObject* o : AllObjects()) objects.push_back(Describe(*o));
    Answer({{"scene", engine_.ActiveSceneName()}, {"objects", std::move(objects)}});
}

void Driver::Find(Call& call) {
    if (!call.Need(1, 1, "find NAME|PATH")) return;
    std::string error;
    if (GameObject* o = Resolve(call.args[0].text, error)) Answer({{"object", Describe(*o)}});
    else Fail(error);
}

void Driver::Get(Call& call) {
    if (call.Need(2, 2, "get NAME|PATH FIELD")) Get(call.args[0].text, call.args[1].text);
}

void Driver::Tap(Call& call) {
    if (call.Need(1, 1, "tap NAME|PATH")) Tap(call.args[0].text);
}

void Driver::Type(Call& call) {
    auto& args = call.args;
    // There is no upper limit on words, since unquoted text may hold many. For the text hello
    // world both inner spaces are kept. A quoted word counts as decoded text only when it stands
    // alone: "a" b is typed as written, quotes included.
    if (args.size() < 2) return Fail("usage: type NAME|PATH TEXT");
    // Unquoted text is the rest of the line as written, spaces included.
    const std::string text =
        args[1].quoted && args.size() == 2 ? args[1].text : std::string(call.rest.substr(args[1].begin));
    Type(args[0].text, text);
}

void Driver::Key(Call& call) {
    if (call.Need(1, 1, "key back|enter|backspace|tab|escape|up|down|left|right")) Key(call.args[0].text);
}

void Driver::WaitScene(Call& call) {
    double seconds = 0;
    // The || stops at the first check that fails, so only one error is sent.
    if (!call.Need(1, 2, "wait-scene NAME [SECONDS]") || !call.Timeout(1, seconds)) return;
    const std::string name = call.args[0].text;
    // Answered once the scene has started, so a command after it finds it set up.
    StartWait(seconds,
              [this, name] { return engine_.ActiveSceneName() == name && engine_.Scenes().ActiveSceneStarted(); },
              [name] { return Json{{"scene", name}}; },
              "wait-scene " + name + ": the scene is still \"" + engine_.ActiveSceneName() + "\"");
}

void Driver::WaitActive(Call& call) {
    double seconds = 0;
    if (!call.Need(1, 2, "wait-active NAME|PATH [SECONDS]") || !call.Timeout(1, seconds)) return;
    const std::string ref = call.args[0].text;
    StartWait(
        seconds,
        [this, ref] {
            std::string ignored;
            // Looked up afresh on each test instead of keeping a pointer, since the object may not
            // exist yet or may be destroyed while waiting. A missing object and an ambiguous name
            // both just count as not yet met.
            GameObject* o = Resolve(ref, ignored);
            // Resolve can return an inactive object for a path, hence the extra check.
            return o && o->ActiveInHierarchy();
        },
        [this, ref] {
            std::string ignored;
            GameObject* o = Resolve(ref, ignored);
            return o ? Json{{"object", Describe(*o)}} : Json::object();
        },
        "wait-active " + ref + ": not active");
}

void Driver::WaitText(Call& call) {
    auto& args = call.args;
    if (args.size() < 2) return Fail("usage: wait-text NAME|PATH TEXT [SECONDS]");
    double seconds = kDefaultTimeout;
    std::string text;
    if (args[1].quoted) {
        if (!call.Need(2, 3, "wait-text NAME|PATH \"TEXT\" [SECONDS]") || !call.Timeout(2, seconds)) return;
        text = args[1].text;
    } else {
        // Unquoted: the words up to a trailing number of seconds, if there is one.
        std::size_t last = args.size();
        // With only two words the second is always the text, even if it is a number. With more, a
        // number at the end is the time-out: Title Level 3 waits 3 seconds for "Level", so text
        // that ends in a number has to be quoted.
        if (args.size() > 2)
            if (auto s = Seconds(args.back().text)) {
                seconds = *s;
                --last;
            }
        // Cut from the line, from the first word of the text to the end of its last, so the
        // spacing between them is kept.
        text = std::string(call.rest.substr(args[1].begin, args[last - 1].end - args[1].begin));
    }
    const std::string ref = args[0].text;
    StartWait(
        seconds,
        [this, ref, text] {
            std::string ignored;
            GameObject* o = Resolve(ref, ignored);
            const ui::Text* t = o ? TextOf(*o) : nullptr;
            // The whole logical text must be equal, case and spaces included; part of it is not
            // enough.
            return t && t->Logical() == text;
        },
        [text] { return Json{{"text", text}}; },
        "wait-text " + ref + ": the text is not \"" + text + "\"");
}

void Driver::Sleep(Call& call) {
    if (!call.Need(1, 1, "sleep SECONDS")) return;
    auto s = Seconds(call.args[0].text);
    if (!s) return Fail("not a number of seconds: \"" + call.args[0].text + "\"");
    const double until = engine_.Time().time + *s;
    // The deadline is never what ends a sleep: Pump tests done first, and that is true a second
    // earlier. A sleep of 2 begun at time 5 is done at 7, with its deadline at 8.
    wait_ = Wait{[this, until] { return engine_.Time().time >= until; },
                 [this] { return Json{{"time", engine_.Time().time}}; }, until + 1, "sleep: interrupted"};
}

void Driver::Screenshot(Call& call) {
    if (!call.Need(1, 1, "screenshot FILE")) return;
    // The hook is optional, and calling an empty std::function would throw.
    if (!hooks_.screenshot) return Fail("screenshot: nothing is drawn in this run");
    const std::string problem = hooks_.screenshot(call.args[0].text);
    if (problem.empty()) Answer({{"file", call.args[0].text}});
    else Fail(problem);
}

void Driver::Logs(Call& call) {
    if (call.Need(0, 0, "logs")) Answer({{"lines", logs_.Drain()}});
}

void Driver::Quit(Call& call) {
    if (!call.Need(0, 0, "quit")) return;
    // Answered first, so the reply goes out before the engine is told to quit.
    Answer(Json::object());
    engine_.Quit();
}

void Driver::Get(std::string_view ref, std::string_view field) {
    std::string error;
    GameObject* o = Resolve(ref, error);
    if (!o) return Fail(error);
    // Fields offered by components come first, and the first component that knows the name wins.
    // One can therefore replace a key of the same name from Describe, such as "value".
    for (auto* c : o->GetComponents<Component>())
        if (auto* i = dynamic_cast<const Inspectable*>(c))
            if (auto v = i->Field(field)) return Answer({{"value", std::move(*v)}});
    Json described = Describe(*o);
    // A key that is present but null is answered as null. "rect" on an inactive object isn't there
    // at all, so it ends in the error below.
    if (described.contains(field)) return Answer({{"value", described[std::string(field)]}});
    Fail("\"" + o->Path() + "\" has no field \"" + std::string(field) + "\"");
}

void Driver::Tap(std::string_view ref) {
    std::string error;
    GameObject* o = Resolve(ref, error);
    if (!o) return Fail(error);
    if (!o->ActiveInHierarchy()) return Fail("\"" + o->Path() + "\" is not active");
    // The pressable thing is the object or the nearest one above it (a caption's button).
    GameObject* target = nullptr;
    ui::PointerTarget* pt = nullptr;
    // Climbs from the object to the first active and enabled component that takes presses. The
    // climb ends there even if it refuses the press, so tapping the caption of a disabled button
    // reports that button rather than trying something further up.
    for (GameObject* p = o; p && !pt; p = p->Parent())
        for (auto* c : p->GetComponents<Component>())
            if (auto* t = dynamic_cast<ui::PointerTarget*>(c); t && c->IsActiveAndEnabled()) {
                pt = t;
                target = p;
                break;
            }
    if (!pt) return Fail("\"" + o->Path() + "\" is not a button");
    if (!pt->AcceptsPress()) return Fail("\"" + target->Path() + "\" is not interactable");
    // Tap where a finger would: the middle of the part of it that is on screen.
    ui::RectF visible;
    // visible keeps its default value if the visit doesn't reach the target. Clipping matters for
    // objects partly scrolled out of view.
    ui_.Visit([&](GameObject& g, const ui::RectF& rect, const ui::RectF& clip) {
        if (&g == target) visible = rect.Intersect(clip);
    });
    if (visible.Empty()) return Fail("\"" + target->Path() + "\" has no visible area on screen");
    // The middle of the visible part, not of the whole object: if it spans 0 to 100 across and the
    // clip starts at 60, the tap lands at 80.
    const ui::Vec2 at = visible.Center();
    // Asks the UI what would take a tap at this point. If that is neither the target nor something
    // below it, the command fails, naming what is in the way, and no press is sent.
    GameObject* hit = ui_.HitTest(at);
    if (!hit || !Within(hit, target))
        return Fail("\"" + target->Path() + "\" is covered by " + (hit ? "\"" + hit->Path() + "\"" : "nothing that takes taps"));
    // Both halves of the tap go to the same point and are dispatched before the answer. The answer
    // names the object that was pressed, which may be a parent of the one asked for.
    ui_.PointerDown(at);
    ui_.PointerUp(at);
    ui_.Dispatch();
    Answer({{"object", target->Path()}});
}

void Driver::Type(std::string_view ref, const std::string& text) {
    std::string error;
    GameObject* o = Resolve(ref, error);
    if (!o) return Fail(error);
    auto* field = o->GetComponent<ui::InputField>();
    if (!field) return Fail("\"" + o->Path() + "\" is not an input field");
    // Needed because a path can lead to an inactive object.
    if (!o->ActiveInHierarchy()) return Fail("\"" + o->Path() + "\" is not active");
    if (!field->IsInteractable()) return Fail("\"" + o->Path() + "\" is not interactable");
    field->Focus();
    field->Type(text);
    // Reports the value read back from the field rather than the text that was sent, so the caller
    // sees what the field holds now.
    Answer({{"value", field->Value()}});
}

void Driver::Key(std::string_view name) {
    Input& input = engine_.GetInput();
    // Goes through its own input call instead of a key event, so it isn't in the table below.
    if (name == "back") {
        input.PressBack();
        return Answer(Json::object());
    }
    // The engine:: prefix is needed, because inside this class plain Key means the driver's own
    // method.
    static const std::pair<std::string_view, engine::Key> kKeys[] = {
        {"enter", engine::Key::Enter}, {"backspace", engine::Key::Backspace}, {"tab", engine::Key::Tab},
        {"escape", engine::Key::Escape}, {"up", engine::Key::Up},   {"down", engine::Key::Down},
        {"left", engine::Key::Left},   {"right", engine::Key::Right}, {"delete", engine::Key::Delete},
        {"home", engine::Key::Home},   {"end", engine::Key::End},   {"shift", engine::Key::LeftShift},
    };
    // A letter key, pressed and released (developer shortcuts listen for letters).
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        // Letters share one key code and are told apart by the text sent along. Only lower-case a
        // to z get here; "A" ends as an unknown key.
        input.FeedKey({engine::Key::Letter, true, std::string(name)});
        input.FeedKey({engine::Key::Letter, false, std::string(name)});
        return Answer(Json::object());
    }
    for (auto& [n, k] : kKeys)
        if (n == name) {
            // Press and release are fed together, so no key stays held between commands; "shift"
            // can't be combined with a later key this way.
            input.FeedKey({k, true, {}});
            input.FeedKey({k, false, {}});
            return Answer(Json::object());
        }
    Fail("unknown key \"" + std::string(name) + "\"");
}

}  // namespace engine::automation
