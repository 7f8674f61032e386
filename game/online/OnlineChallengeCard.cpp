/*
 * Fills whichever of a card's widgets are set, skipping the missing ones, so that intro cards and
 * match cards can share the code.
 */
#include "game/online/OnlineChallengeCard.h"

#include "game/shell/GameManagerScript.h"
#include "game/ui/Widgets.h"

void OnlineChallengeCard::SetPlayer(const std::string& name, const std::string& avatarUrl) {
    SetName(name);
    // The game's avatar goes in first, so the card has a picture while the address is loading and
    // keeps it when there is none.
    SetPicture(Widgets::AvatarPicture());
    if (avatarUrl.empty()) return;
    if (auto* game = GameManagerScript::Instance.Get()) game->FillImageSpriteFromURL(Picture, avatarUrl);
}

void OnlineChallengeCard::SetName(const std::string& name) {
    if (auto* text = PlayerName.Get()) text->SetText(name);
    if (auto* initial = Initial.Get()) {
        // One UTF-8 character: the lead byte and its continuation bytes.
        std::size_t end = name.empty() ? 0 : 1;
        while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) ++end;
        initial->SetText(name.substr(0, end));
    }
}

void OnlineChallengeCard::SetPicture(const engine::ui::Picture& picture) {
    if (auto* image = Picture.Get()) {
        image->SetPicture(picture);
        image->SetColor({255, 255, 255, 255});
    }
}

void OnlineChallengeCard::ClearPicture() {
    if (auto* image = Picture.Get()) image->SetPicture({});
}

void OnlineChallengeCard::SetCounts(int32_t wrong, int32_t success) {
    if (auto* text = WrongText.Get()) text->SetText(std::to_string(wrong));
    if (auto* text = SuccessText.Get()) text->SetText(std::to_string(success));
}
