#pragma once
// The emoji and message chooser of an online match and the two speech clouds, the
// player's and the opponent's. A choice shows in the player's own cloud and, while the
// multiplayer game is connected, is raised as OnSendEmoji / OnSendMessage with its name
// for the match to send; a received name shows in the opponent's cloud. A cloud hides 3
// seconds after it last received something.
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Handle.h"
#include "engine/Task.h"
#include "engine/audio/AudioClip.h"
#include "game/online/EmojisCloudUI.h"
#include "game/online/EmojisDefinitions.h"
#include "game/online/PanelEmojiOrMessageIcon.h"

class EmojisAndMessagesPanelUI : public engine::Component {
public:
    static constexpr float CloudShowSeconds = 3;
    static constexpr float CloudVolume = 0.5f;

    // The panel of the running match scene, or null.
    static EmojisAndMessagesPanelUI* Instance();

    engine::Handle<engine::GameObject> Wrapper;
    engine::Handle<engine::GameObject> EmojisPanel;
    engine::Handle<engine::GameObject> MessagesPanel;
    engine::Handle<EmojisCloudUI> MyCloudImage;
    engine::Handle<EmojisCloudUI> OpponentCloudImage;
    engine::AudioClipRef CloudClip;
    std::vector<EmojisDefinition> EmojisDefinitions;
    std::vector<MessagesDefinition> MessagesDefinitions;

    // The player's own choice, by name, for the match to send ("emo_icon", "emo_message").
    engine::Event<std::string_view> OnSendEmoji;
    engine::Event<std::string_view> OnSendMessage;

    // The chooser on the requested page, or closed when it is open.
    void ShowEmojis();
    void ShowMessages();
    void ShowPanel();
    void HidePanel();
    bool IsPanelShown() const;

    void ShowCloudForEmoji(EmojisEnum emoji, bool FromPlayer);
    void ShowCloudForMessage(MessagesEnum message, bool FromPlayer);
    // By name, as the remote calls carry them; a name that is none shows nothing.
    void ShowCloudForEmoji(std::string_view emoji, bool FromPlayer);
    void ShowCloudForMessage(std::string_view message, bool FromPlayer);
    // The cloud to use, its hide timer started anew.
    EmojisCloudUI* ShowCloudForMessageOrEmoji(bool FromPlayer);

protected:
    void Awake() override;

private:
    void Toggle(engine::GameObject* page, engine::GameObject* other);
    void CreateIcons();
    void PlayCloudClip();
    // Views the definition of value in the cloud of the player or the opponent; the
    // player's own choice is raised on `send` while connected.
    template <class Definition, class Value>
    void ShowCloud(const std::vector<Definition>& definitions, Value value, bool FromPlayer,
                   void (EmojisCloudUI::*view)(const Definition&, bool), engine::Event<std::string_view>& send);
    engine::Task<> HideAfter(engine::Handle<EmojisCloudUI> cloud);

    engine::TaskHandle myCloudHide_;
    engine::TaskHandle opponentCloudHide_;
};
