#pragma once
// The settings scene's controller: the music and sound mute switches, the social
// network's connect or disconnect button, and the change of the display name other
// players see (refused by the backend when another player has it).
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Task.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "modules/baas/AccountRecords.h"

class settingsSceneManager : public engine::Component {
public:
    // The settings of the running scene, or null outside it.
    static settingsSceneManager* Instance();

    // Shortest display name the backend is asked for.
    static constexpr std::size_t MinimumNameLength = 6;
    // Wait before a name change that failed for another reason is sent again.
    static constexpr double NameRetrySeconds = 2;

    engine::Handle<engine::GameObject> ConnectWithFacebook;
    engine::Handle<engine::GameObject> DisconnectFromFacebook;
    engine::Handle<engine::ui::InputField> FullnameInput;
    engine::Handle<engine::ui::Text> FullnameText;
    engine::Handle<engine::ui::Toggle> MuteSound;
    engine::Handle<engine::ui::Toggle> MuteMusic;
    // The display choices: larger text and Eastern Arabic digits.
    engine::Handle<engine::ui::Toggle> LargerText;
    engine::Handle<engine::ui::Toggle> EasternDigits;

    void LoginWithFacebook();
    void LogoutFromFacebook();
    void ShowChangeNamePopup();
    void ShowChangeNamePopup(const std::string& text);

    void OnMuteSoundChanged(bool value);
    void OnMuteMusicChanged(bool value);

protected:
    void Awake() override;
    void Start() override;

private:
    void ShowFittingFacebookButton();
    void StopLoginListening();
    void SaveName();
    engine::Task<> SendName(std::string name, double delay);
    void OnNameUpdated(const Tovaro::BaaS::UpdateDisplayNameResult& result, const std::string& name);
    void ShowName(const std::string& name);

    engine::ScopedConnection back_;
    engine::ScopedConnection loginSuccess_;
    engine::ScopedConnection loginCancelled_;
    engine::ScopedConnection loginFailed_;
    engine::ScopedConnection logout_;
    engine::TaskHandle sending_;
};
