#pragma once
// The server's own secret key, kept in the data folder as "server.secret" (32 random
// bytes, readable by the server's user only), made on first start. It keys the digests
// under which device ids are stored: a copied database alone does not give them away.
#include <filesystem>
#include <string>
#include <string_view>

#include "server/crypto/HmacSha256.h"
#include "server/store/Expected.h"

namespace server {

class ServerSecret {
public:
    static constexpr const char* kFileName = "server.secret";
    static constexpr std::size_t kBytes = 32;

    // Reads the folder's secret, making it when there is none.
    static Expected<ServerSecret> LoadOrCreate(const std::filesystem::path& folder);

    // What accounts.custom_id holds for a device id: its HMAC-SHA-256 in hex.
    std::string CustomIdDigest(std::string_view customId) const;

private:
    explicit ServerSecret(std::string key) : key_(key) {}
    HmacSha256Key key_;
};

}  // namespace server
