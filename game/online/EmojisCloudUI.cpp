/*
 * Fills a cloud with a picture or a text and hides the other, so that nothing from the previous
 * use remains visible beside the new content.
 */
#include "game/online/EmojisCloudUI.h"

#include "engine/GameObject.h"

void EmojisCloudUI::ViewEmoji(const EmojisDefinition& definition, bool) {
    if (auto* image = EmojiImage.Get()) {
        image->SetPicture(definition.Sprite);
        image->Owner().SetActive(true);
    }
    if (auto* text = EmojiText.Get()) text->Owner().SetActive(false);
    Appear();
}

void EmojisCloudUI::ViewMessage(const MessagesDefinition& definition, bool) {
    if (auto* text = EmojiText.Get()) {
        text->SetText(definition.Text);
        text->Owner().SetActive(true);
    }
    if (auto* image = EmojiImage.Get()) image->Owner().SetActive(false);
    Appear();
}

void EmojisCloudUI::Appear() {
    // Hide switches the whole object off, so it must be active again before the clip is played.
    Owner().SetActive(true);
    if (auto* anim = Anim.Get()) anim->Play();
}

void EmojisCloudUI::Hide() { Owner().SetActive(false); }

bool EmojisCloudUI::IsShown() const { return Owner().ActiveSelf(); }
