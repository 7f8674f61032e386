/*
 * Runs the chooser and the two speech clouds. Icons built at Awake hide the chooser and show the
 * choice in the player's cloud, while names received from the other side enter through the string
 * overloads and use the opponent's cloud. Both paths meet in ShowCloud, which finds the
 * definition, restarts that cloud's hide timer, displays it, plays the sound and raises the send
 * event for the player's own choices.
 */
#include "game/online/EmojisAndMessagesPanelUI.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "game/ui/AudioSourcesManager.h"
#include "network/Game.h"

// Searched for anew on each call, so no pointer outlives its scene; without a current engine the
// result is null.
EmojisAndMessagesPanelUI* EmojisAndMessagesPanelUI::Instance() {
    engine::Engine* e = engine::Engine::Current();
    return e ? e->Scenes().FindComponent<EmojisAndMessagesPanelUI>(true) : nullptr;
}

void EmojisAndMessagesPanelUI::Awake() {
    HidePanel();
    if (auto* cloud = MyCloudImage.Get()) cloud->Hide();
    if (auto* cloud = OpponentCloudImage.Get()) cloud->Hide();
    // The definition lists are read once here, so they and the page handles must be set before
    // Awake runs; a definition added later gets no icon.
    CreateIcons();
}

void EmojisAndMessagesPanelUI::CreateIcons() {
    if (auto* page = EmojisPanel.Get()) {
        for (std::size_t i = 0; i < EmojisDefinitions.size(); ++i) {
            auto& icon = PanelEmojiIcon::Create(*page, i, EmojisDefinitions[i]);
            icon.OnChosen.Add(
                [this](EmojisEnum emoji) {
                    HidePanel();
                    ShowCloudForEmoji(emoji, true);
                },
                *this);
        }
    }
    if (auto* page = MessagesPanel.Get()) {
        for (std::size_t i = 0; i < MessagesDefinitions.size(); ++i) {
            auto& icon = PanelMessageIcon::Create(*page, i, MessagesDefinitions[i]);
            icon.OnChosen.Add(
                [this](MessagesEnum message) {
                    HidePanel();
                    ShowCloudForMessage(message, true);
                },
                *this);
        }
    }
}

bool EmojisAndMessagesPanelUI::IsPanelShown() const {
    auto* wrapper = Wrapper.Get();
    return wrapper && wrapper->ActiveSelf();
}

void EmojisAndMessagesPanelUI::Toggle(engine::GameObject* page, engine::GameObject* other) {
    // While the chooser is open, either button closes it, even the one for the page that is not
    // showing. Changing pages therefore takes two presses.
    if (IsPanelShown()) {
        HidePanel();
        return;
    }
    if (page) page->SetActive(true);
    if (other) other->SetActive(false);
    ShowPanel();
}

void EmojisAndMessagesPanelUI::ShowEmojis() { Toggle(EmojisPanel.Get(), MessagesPanel.Get()); }
void EmojisAndMessagesPanelUI::ShowMessages() { Toggle(MessagesPanel.Get(), EmojisPanel.Get()); }

void EmojisAndMessagesPanelUI::ShowPanel() {
    if (auto* wrapper = Wrapper.Get()) wrapper->SetActive(true);
}

void EmojisAndMessagesPanelUI::HidePanel() {
    if (auto* wrapper = Wrapper.Get()) wrapper->SetActive(false);
}

EmojisCloudUI* EmojisAndMessagesPanelUI::ShowCloudForMessageOrEmoji(bool FromPlayer) {
    // Each side has its own cloud and timer, so a message from the opponent does not prolong the
    // player's cloud.
    auto& cloud = FromPlayer ? MyCloudImage : OpponentCloudImage;
    auto& hide = FromPlayer ? myCloudHide_ : opponentCloudHide_;
    // Without this the older timer would hide the cloud too early: for choices at 0 and 2 seconds
    // it would fire at 3, whereas the restarted one fires at 5.
    hide.Stop();
    hide = StartTask(HideAfter(cloud));
    return cloud.Get();
}

// Holds a handle rather than a pointer, and resolves it after the wait, since the cloud may be
// destroyed in the meantime.
engine::Task<> EmojisAndMessagesPanelUI::HideAfter(engine::Handle<EmojisCloudUI> cloud) {
    co_await engine::Wait(CloudShowSeconds);
    if (auto* c = cloud.Get()) c->Hide();
}

// Shared by emojis and messages, with the member pointer choosing the matching view method. A
// value without a definition returns before any timer or cloud is touched, and a missing cloud
// ends the call before the sound and the send.
template <class Definition, class Value>
void EmojisAndMessagesPanelUI::ShowCloud(const std::vector<Definition>& definitions, Value value, bool FromPlayer,
                                         void (EmojisCloudUI::*view)(const Definition&, bool),
                                         engine::Event<std::string_view>& send) {
    auto found = std::find_if(definitions.begin(), definitions.end(), [&](const Definition& d) { return d.Icon == value; });
    if (found == definitions.end()) return;
    auto* cloud = ShowCloudForMessageOrEmoji(FromPlayer);
    if (!cloud) return;
    (cloud->*view)(*found, FromPlayer);
    PlayCloudClip();
    // Only the player's own choices go out; sending those shown for the opponent would echo them
    // back to where they came from.
    if (FromPlayer && NetworkHandler::Game::connected()) send(NameOf(value));
}

void EmojisAndMessagesPanelUI::ShowCloudForEmoji(EmojisEnum emoji, bool FromPlayer) {
    ShowCloud(EmojisDefinitions, emoji, FromPlayer, &EmojisCloudUI::ViewEmoji, OnSendEmoji);
}

void EmojisAndMessagesPanelUI::ShowCloudForMessage(MessagesEnum message, bool FromPlayer) {
    ShowCloud(MessagesDefinitions, message, FromPlayer, &EmojisCloudUI::ViewMessage, OnSendMessage);
}

void EmojisAndMessagesPanelUI::ShowCloudForEmoji(std::string_view emoji, bool FromPlayer) {
    if (auto value = EmojiFromName(emoji)) ShowCloudForEmoji(*value, FromPlayer);
}

void EmojisAndMessagesPanelUI::ShowCloudForMessage(std::string_view message, bool FromPlayer) {
    if (auto value = MessageFromName(message)) ShowCloudForMessage(*value, FromPlayer);
}

void EmojisAndMessagesPanelUI::PlayCloudClip() {
    if (auto* audio = AudioSourcesManager::Instance.Get(); audio && CloudClip) audio->PlaySound(CloudClip, CloudVolume);
}
