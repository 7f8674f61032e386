/*
 * Fills an image from an address without blocking the caller. Fill settles an empty address at
 * once and otherwise starts Download as a task of the host, which awaits the reply and sets either
 * the decoded picture or the alternative avatar. The wait can outlast the screen, so the image
 * travels as a handle and is looked up again after the reply.
 */
#include "game/shell/PictureDownloads.h"

#include <chrono>
#include <span>

#include "engine/HttpAwait.h"
#include "engine/ui/PictureDecoder.h"
#include "game/shell/PermanentObjects.h"
#include "game/ui/Icons.h"
#include "game/ui/Widgets.h"
#include "network/Game.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"

using platform::Log;

void PictureDownloads::ShowAlternativeAvatar(engine::ui::Image& image) {
    // A logged-in player without a picture gets the face of the default set that their
    // id stands for, the same on every run.
    if (const int id = NetworkHandler::Game::player().Id; id != 0)
        image.SetPicture(Icons::Avatar(Icons::AvatarFor(std::to_string(id)), Widgets::AvatarPixels));
    else if (auto* objects = PermanentObjects::Instance.Get())
        image.SetPicture(objects->AlternativeAvatar);
    // A white tint shows the picture in its own colours, whatever tint the image had before.
    image.SetColor({255, 255, 255, 255});
}

void PictureDownloads::Fill(engine::Handle<engine::ui::Image> image, const std::string& url) {
    if (url.empty()) {
        if (auto* target = image.Get()) ShowAlternativeAvatar(*target);
        return;
    }
    host_.StartTask(Download(std::move(image), url));
}

// The address is taken by value because the coroutine goes on after Fill's caller has returned.
engine::Task<> PictureDownloads::Download(engine::Handle<engine::ui::Image> image, std::string url) {
    platform::HttpResponse response = co_await platform::HttpClient::Default().Download(
        url, std::chrono::seconds(AvatarDownloadSeconds));
    auto* target = image.Get();
    if (!target) co_return;
    // A good status alone is not enough: a web page sent with status 200 does not decode as a
    // picture and also ends in the alternative avatar.
    const bool fetched = response.error.empty() && response.status >= 200 && response.status < 300;
    auto picture = engine::ui::DecodePicture(std::as_bytes(std::span(response.body.data(), response.body.size())));
    if (!fetched || !picture) {
        Log::Info("FillImageSpriteFromURL: no picture at {}{}",
                  url, (response.error.empty() ? " (status " + std::to_string(response.status) + ")" : " (" + response.error + ")"));
        ShowAlternativeAvatar(*target);
        co_return;
    }
    target->SetPicture(std::move(*picture));
    target->SetColor({255, 255, 255, 255});
}
