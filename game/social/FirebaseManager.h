#pragma once
// Registers the device with the push-messaging service and hands its registration token
// to the backend, so the backend can tell the player when a friend challenges or alerts
// them. Incoming messages are only logged; the device shows their notifications. A
// scene object of the persistent set.
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Task.h"
#include "platform/push/PushMessaging.h"

class FirebaseManager : public engine::Component {
public:
    // A token that arrives before the backend login keeps being offered this often.
    static constexpr float LinkRetrySeconds = 3;

    // The device's current registration token, or none (the push-token request reads it).
    static std::optional<std::string> Token();

    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const platform::push::Message* message);
    void LinkWithFirebaseToken();

protected:
    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

private:
    engine::Task<> LinkAfterWhile(int send);

    // Only the newest send's reply may schedule the next one, so a token that arrives
    // while an earlier one is being offered does not start a second series.
    int sends_ = 0;
};
