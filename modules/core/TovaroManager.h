#pragma once
// The module library's persistent scene object: it survives scene loads, hosts the frame
// tasks of modules that are not scene objects themselves (backend requests, social
// logout), and answers whether this is the installation's first run.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class SceneManager;
}

namespace Tovaro {

class TovaroManager;

// The run's manager object: a service of the running engine, so each engine makes its own.
struct TovaroManagerHost {
    // A handle, so a destroyed manager is never handed out.
    engine::Handle<TovaroManager> Manager;
};

class TovaroManager : public engine::Component {
public:
    static constexpr const char* TemplateName = "Tovaro";

    // The live manager; on first use it instantiates the "Tovaro" template in the current
    // engine and keeps it across scene loads. Null (with a warning) when there is no
    // engine or no such template.
    static TovaroManager* Instance();
    static void SetInstance(TovaroManager* manager);

    // Registers the "Tovaro" template: one object holding a TovaroManager.
    static void RegisterTemplate(engine::SceneManager& scenes);
    static void RegisterTemplate();  // on the current engine

    // True on exactly one call per installation's first run, and the same answer for the
    // rest of that run.
    bool IsFirstRun();

private:
    bool _IsFirstRun = false;
    bool _IsFirstRunChecked = false;
};

}  // namespace Tovaro
