#include "game/online/OnlineArt.h"

#include <filesystem>
#include <string>

#ifndef QILAA_ASSETS_DIR
#define QILAA_ASSETS_DIR "assets"
#endif

namespace {

std::filesystem::path Folder() { return std::filesystem::path(QILAA_ASSETS_DIR) / "online"; }

}  // namespace

engine::ui::Picture OnlineArt::Get(std::string_view name) {
    return engine::ui::Picture::FromFile(Folder() / (std::string(name) + ".svg"));
}

engine::ui::Picture OnlineArt::Emoji(std::string_view name) {
    return engine::ui::Picture::FromFile(Folder() / "emojis" / (std::string(name) + ".svg"));
}
