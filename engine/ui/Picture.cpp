/*
 * Creates pictures from a file path or from a copy of given bytes, held in a shared source that
 * the accessors read. A picture without a source yields an empty path and an empty span.
 */
#include "engine/ui/Picture.h"

namespace engine::ui {

Picture Picture::FromFile(std::filesystem::path file) {
    Picture p;
    p.source_ = std::make_shared<Source>();
    p.source_->file = std::move(file);
    return p;
}

Picture Picture::FromBytes(std::span<const std::byte> bytes) {
    Picture p;
    p.source_ = std::make_shared<Source>();
    p.source_->bytes.assign(bytes.begin(), bytes.end());
    return p;
}

Picture Picture::FromOwnArt(std::span<const std::byte> bytes) {
    Picture p = FromBytes(bytes);
    p.source_->ownArt = true;
    return p;
}

const std::filesystem::path& Picture::File() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::filesystem::path none;
    return source_ ? source_->file : none;
}

std::span<const std::byte> Picture::Bytes() const {
    if (!source_) return {};
    return source_->bytes;
}

}  // namespace engine::ui
