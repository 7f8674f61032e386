#pragma once
// Sends a push message to one device through the push-messaging service, addressed by
// the registration token the device linked (player/link_firebase_token.php). The
// sandbox push service this process hosts records each message; a deployment against a
// real service installs a sender that talks to it. Tokens are secrets: never log them.
#include <string>
#include <utility>
#include <vector>

namespace server {

struct PushMessage {
    std::string token;  // the addressee device's registration token
    std::string from;   // the sender as the device sees it (the game's id)
    std::string type;   // what the message is about: "challenge", "alert"
    std::vector<std::pair<std::string, std::string>> data;  // string pairs, in order
    std::string title;  // the notification the device shows
    std::string body;
};

enum class PushOutcome {
    Sent,
    Unregistered,  // the service knows no device with that token (any more)
    Unavailable,   // the service could not be asked; nothing was sent
};

class PushSender {
public:
    virtual ~PushSender() = default;
    // Called from the server's workers at the same time: implementations are thread-safe.
    virtual PushOutcome Send(const PushMessage& message) = 0;
};

}  // namespace server
