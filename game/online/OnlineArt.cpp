/*
 * Builds the path of an SVG under the assets' "online" folder from a bare name, with emojis one
 * folder deeper, and loads it as a picture.
 */
#include "game/online/OnlineArt.h"

#include <filesystem>
#include <string>

#include "platform/DataFiles.h"

namespace {

std::filesystem::path Folder() { return platform::AssetsDir() / "online"; }

}  // namespace

engine::ui::Picture OnlineArt::Get(std::string_view name) {
    return engine::ui::Picture::FromFile(Folder() / (std::string(name) + ".svg"));
}

engine::ui::Picture OnlineArt::Emoji(std::string_view name) {
    return engine::ui::Picture::FromFile(Folder() / "emojis" / (std::string(name) + ".svg"));
}
