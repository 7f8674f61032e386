#pragma once
// The push-messaging client as the game uses it: the device's registration token (raised
// when the service issues it and again whenever it changes), the messages that reach
// the device, and a check that the service's dependencies are there. Every handler runs
// on the main thread, from Pump, never from inside the call that started it. The
// machine has no real push service; SandboxPushMessaging talks to the backend's sandbox,
// and a real build swaps the implementation.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::push {

struct Notification {
    std::string title;
    std::string body;
};

struct Message {
    std::string from;                                        // the sender
    std::vector<std::pair<std::string, std::string>> data;   // key-value pairs, in order
    std::string messageType;                                 // empty when the sender gave none
    std::string messageId;
    std::optional<Notification> notification;
    bool notificationOpened = false;  // the user opened the app by tapping the notification
};

enum class DependencyStatus { Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing, UnavailableOther };
const char* DependencyStatusName(DependencyStatus status);

class PushMessaging {
public:
    virtual ~PushMessaging() = default;

    // The token is a secret that lets anyone reach this device: never log it.
    using TokenHandler = std::function<void(const std::string& token)>;
    // A message the service could not read is raised as none.
    using MessageHandler = std::function<void(const Message* message)>;
    // Setting handlers starts the client (registration, then receiving); clearing both
    // (empty functions) stops raising anything.
    virtual void SetHandlers(TokenHandler onToken, MessageHandler onMessage) = 0;
    virtual void CheckDependencies(std::function<void(DependencyStatus)> done) = 0;
    // Moves the client along by the frame's duration and raises what is due.
    virtual void Pump(float dt) = 0;
};

}  // namespace platform::push
