#pragma once
// A picture a widget shows: from a file or from downloaded bytes. Copies share one
// source; the drawing layer loads it on first use and keeps the result with it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine::ui {

class Picture {
public:
    Picture() = default;
    static Picture FromFile(std::filesystem::path file);
    // Bytes from outside (a downloaded avatar): decoded only as PNG or JPEG.
    static Picture FromBytes(std::span<const std::byte> bytes);
    // A picture the game made itself (SVG text, a bitmap drawn in code): any format the
    // drawing layer can decode.
    static Picture FromOwnArt(std::span<const std::byte> bytes);

    explicit operator bool() const { return source_ != nullptr; }
    bool FromMemory() const { return source_ && source_->file.empty(); }
    bool IsOwnArt() const { return source_ && source_->ownArt; }
    const std::filesystem::path& File() const;
    std::span<const std::byte> Bytes() const;
    // What the drawing layer learnt when it loaded the picture.
    struct Loaded {
        const void* loader = nullptr;  // which drawing layer the id belongs to
        std::uint32_t id = 0;          // that layer's own picture id
        int width = 0;
        int height = 0;
        bool tried = false;
        std::string error;
    };
    Loaded* Load() const { return source_ ? &source_->loaded : nullptr; }
    // Expires when the last copy of the picture is gone, so its drawing layer can let go.
    std::weak_ptr<const void> Token() const { return source_; }
    // Same source (copies of one picture).
    friend bool operator==(const Picture& a, const Picture& b) { return a.source_ == b.source_; }

private:
    struct Source {
        std::filesystem::path file;
        std::vector<std::byte> bytes;
        bool ownArt = false;
        Loaded loaded;
    };
    std::shared_ptr<Source> source_;
};

}  // namespace engine::ui
