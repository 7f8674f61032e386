#include "game/friends/LeaderBoardRowItem.h"

#include <charconv>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Style.h"
#include "game/shell/GameManagerScript.h"
#include "game/ui/Icons.h"
#include "game/ui/Palette.h"
#include "network/Game.h"

namespace {

int ToInt(const std::string& text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

void LeaderBoardRowItem::Draw(const Tovaro::BaaS::LeaderBoardDataRow& row) {
    Id = ToInt(row.Player.Id);
    // The text widget shapes Arabic names itself and leaves Latin ones as written.
    if (auto* name = Fullname.Get()) name->SetText(row.Player.DisplayName);
    if (auto* score = PersonalScoreText.Get()) score->SetText(std::to_string(row.PersonalScore));
    if (auto* order = OrderText.Get()) order->SetText(std::to_string(row.Order));
    const bool own = Id != 0 && Id == NetworkHandler::Game::player().Id;
    const engine::ui::Color ground = own ? palette::PanelOwn : palette::Panel;
    if (auto* band = Band.Get()) band->SetColor(ground);
    // The avatar's frame takes the row's colour round its disc.
    if (auto* mask = AvatarMask.Get(); mask && own != ownRow_)
        mask->SetPicture(Icons::AvatarMask(ground, MaskPixels));
    ownRow_ = own;
    // A row scrolled back into sight with the same player keeps the picture it has.
    if (hasAvatar_ && avatarUrl_ == row.Player.Avatar) return;
    if (hasAvatar_ && MakeImage)
        if (auto* old = Image.Get(); old && old->Owner().Parent()) {
            engine::GameObject& frame = *old->Owner().Parent();
            old->Owner().Destroy();
            Image = engine::Handle<engine::ui::Image>(&MakeImage(frame));
        }
    hasAvatar_ = true;
    avatarUrl_ = row.Player.Avatar;
    if (auto* game = GameManagerScript::Instance.Get()) game->FillImageSpriteFromURL(Image, row.Player.Avatar);
}
