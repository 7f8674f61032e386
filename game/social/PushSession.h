#pragma once
// The push-messaging state of one run: the push client in use and the device's current
// registration token. A run service of the engine, so a test's fresh engine starts with
// none; the program (or a test) provides a client, else the sandbox beside the backend.
#include <memory>
#include <optional>
#include <string>

#include "engine/Handle.h"
#include "platform/push/PushMessaging.h"

namespace engine {
class Engine;
}

class PushSession : public engine::Trackable {
public:
    PushSession();  // the sandbox push service beside the backend's base URL
    explicit PushSession(std::shared_ptr<platform::push::PushMessaging> messaging);

    // The running engine's (made on first use), or null without an engine.
    static PushSession* Current();
    static PushSession& Of(engine::Engine& engine);

    std::shared_ptr<platform::push::PushMessaging> Messaging;
    // The token is a secret that reaches this device: never log it.
    std::optional<std::string> Token;
};
