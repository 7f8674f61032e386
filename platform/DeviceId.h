#pragma once
// This installation's unique identifier: 32 random hex digits, made once and kept in the
// file "device-id" of the profile folder, apart from the preferences store, so clearing
// the preferences keeps the identity the backend knows the device by.
#include <filesystem>
#include <string>

namespace platform {

class DeviceId {
public:
    // The id of the selected profile (read once per profile folder, then remembered).
    static std::string Get();
    // The id kept in file, made and stored there when the file is missing. A file that
    // holds no valid id is moved aside ("device-id.corrupt-<time>") with an error.
    static std::string LoadOrCreate(const std::filesystem::path& file);
    // 32 fresh hex digits from the kernel's random source, as a new id is made of.
    static std::string NewRandomId();
};

}  // namespace platform
