#pragma once
// The sandbox's profile pictures: a square PNG per account, a symmetric pattern of
// blocks in a colour of its own, drawn from the account's id, so each account is
// recognisable at a glance and the same picture comes back every time.
#include <cstdint>
#include <string>
#include <string_view>

namespace server::sandbox {

inline constexpr int kMinPictureSize = 8;
inline constexpr int kMaxPictureSize = 320;

// size is clamped to [kMinPictureSize, kMaxPictureSize].
std::string AccountPicture(std::int64_t accountId, int size);

// An RGB image (3 bytes a pixel, rows top to bottom) as PNG. The pixel data go in stored
// deflate blocks: pictures this small need no compression library.
std::string EncodePng(int width, int height, std::string_view rgb);

bool LooksLikePng(std::string_view bytes);

}  // namespace server::sandbox
