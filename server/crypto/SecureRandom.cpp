#include "server/crypto/SecureRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

#include "server/crypto/Sha256.h"

namespace server {

bool FillRandom(void* buffer, std::size_t size) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = getrandom(out + done, size - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> NewToken() {
    std::uint8_t bytes[16];
    if (!FillRandom(bytes, sizeof bytes)) return std::nullopt;
    return ToHex(bytes, sizeof bytes);
}

}  // namespace server
