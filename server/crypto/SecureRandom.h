#pragma once
// Random bytes from libcrypto's CSPRNG (seeded by the kernel), for login tokens and for
// seeding the question picker. Fails (returns nullopt) rather than falling back to anything
// weaker.
#include <optional>
#include <string>

namespace server {

// A fresh login token: 128 random bits as 32 lowercase hex digits.
std::optional<std::string> NewToken();
bool FillRandom(void* buffer, std::size_t size);

}  // namespace server
