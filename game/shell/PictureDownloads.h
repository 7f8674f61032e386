#pragma once
// Pictures from addresses into images of the screen (avatars of the player, friends and
// challengers): one download per request, run as a task of the host that owns it, and the
// alternative avatar where there is no address or the download gives no picture.
#include <string>

#include "engine/Handle.h"
#include "engine/Task.h"
#include "engine/TaskHost.h"
#include "engine/ui/Image.h"

class PictureDownloads {
public:
    // Seconds a picture download may take before the alternative avatar is shown.
    static constexpr int AvatarDownloadSeconds = 15;

    explicit PictureDownloads(engine::TaskHost& host) : host_(host) {}

    // The image shows the picture at url once it is downloaded, or the alternative
    // avatar; an image gone meanwhile is left alone.
    void Fill(engine::Handle<engine::ui::Image> image, const std::string& url);

    // A logged-in player's default face, else the persistent objects' alternative avatar.
    static void ShowAlternativeAvatar(engine::ui::Image& image);

private:
    static engine::Task<> Download(engine::Handle<engine::ui::Image> image, std::string url);

    engine::TaskHost& host_;
};
