#pragma once
// The sandbox's profile pictures: a square PNG per account, a symmetric pattern of
// blocks in a colour of its own, drawn from the account's id, so each account is
// recognisable at a glance and the same picture comes back every time.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server::sandbox {

inline constexpr int kMinPictureSize = 8;
inline constexpr int kMaxPictureSize = 320;

// size is clamped to [kMinPictureSize, kMaxPictureSize]; nullopt when libpng fails.
std::optional<std::string> AccountPicture(std::int64_t accountId, int size);

// An RGB image (3 bytes a pixel, rows top to bottom) as PNG, compressed by libpng;
// nullopt for too few pixels or when libpng fails.
std::optional<std::string> EncodePng(int width, int height, std::string_view rgb);

bool LooksLikePng(std::string_view bytes);

}  // namespace server::sandbox
