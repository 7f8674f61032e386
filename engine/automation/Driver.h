#pragma once
// The automation driver: takes one command per line and answers each with one JSON line,
// {"ok":true,...} or {"ok":false,"error":"..."}, so tests and people can drive the game
// as a player would. Commands run at the start of a frame, one at a time in order; a
// wait holds the later ones back until it is met or times out, while game time runs on.
//   scene | tree | find REF | get REF FIELD | tap REF | type REF TEXT | key NAME
//   wait-scene NAME [S] | wait-active REF [S] | wait-text REF TEXT [S] | sleep S
//   screenshot FILE | logs | quit
// REF is a name (matched among active objects) or a path "Root/Child"; TEXT may be
// quoted as a JSON string; S are game seconds (10 when left out).
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"
#include "engine/automation/LogCollector.h"
#include "platform/Json.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine
namespace engine::ui {
class UiSystem;
}

namespace engine::automation {

struct DriverHooks {
    // Writes the last drawn frame as PNG; returns an error text, empty on success.
    std::function<std::string(const std::filesystem::path&)> screenshot;
    // Receives each answer line (without its line end).
    std::function<void(const std::string&)> reply;
};

class Driver {
public:
    Driver(Engine& engine, ui::UiSystem& ui, DriverHooks hooks);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Queues a command line; it runs at the start of the next frame.
    void Submit(std::string line);
    // Runs what can run now (the engine calls this as a frame hook).
    void Pump();
    bool Idle() const { return queue_.empty() && !wait_; }

    // The JSON description of one object, as "tree" and "find" give it.
    static platform::Json Describe(const GameObject& object);

private:
    struct Wait {
        std::function<bool()> done;
        std::function<platform::Json()> answer;
        double deadline;
        std::string timeoutError;
    };
    using Json = platform::Json;

    // One command line being run: its words and what follows the command as written.
    struct Call;
    // The commands, looked up by name in a table.
    struct Command {
        std::string_view name;
        void (Driver::*run)(Call&);
    };
    static const Command kCommands[];

    void Run(const std::string& line);
    void Scene(Call& call);
    void Tree(Call& call);
    void Find(Call& call);
    void Get(Call& call);
    void Tap(Call& call);
    void Type(Call& call);
    void Key(Call& call);
    void WaitScene(Call& call);
    void WaitActive(Call& call);
    void WaitText(Call& call);
    void Sleep(Call& call);
    void Screenshot(Call& call);
    void Logs(Call& call);
    void Quit(Call& call);
    void Answer(Json reply);
    void Fail(std::string_view error);
    void StartWait(double seconds, std::function<bool()> done, std::function<Json()> answer, std::string timeout);
    // An object by name (active ones) or path; null with the reason in error.
    GameObject* Resolve(std::string_view ref, std::string& error) const;
    std::vector<GameObject*> AllObjects() const;

    void Tap(std::string_view ref);
    void Type(std::string_view ref, const std::string& text);
    void Key(std::string_view name);
    void Get(std::string_view ref, std::string_view field);

    Engine& engine_;
    ui::UiSystem& ui_;
    DriverHooks hooks_;
    LogCollector logs_;
    ScopedConnection hook_;
    std::deque<std::string> queue_;
    std::optional<Wait> wait_;
};

}  // namespace engine::automation
