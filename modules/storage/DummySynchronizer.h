#pragma once
// A save keeper without a backend: the payload lives in one file on the device. Every
// save replaces the file and answers version 1; a load reads it back as version 1.
#include <filesystem>
#include <string>

#include "modules/storage/Synchronizer.h"

namespace Tovaro::Storage {

class DummySynchronizer : public Synchronizer {
public:
    // The file a synchroniser made without a path uses: the setting below when it is
    // set, otherwise "cloud-save.json" in the player's profile folder.
    static std::filesystem::path DefaultPath();
    // The payload file setting; empty means the profile folder's file.
    static void SetDefaultPath(std::filesystem::path path);

    DummySynchronizer();
    explicit DummySynchronizer(std::filesystem::path path);

    std::filesystem::path Path;

    void Save(std::string Value, std::string_view Key) override;
    void Load() override;
};

}  // namespace Tovaro::Storage
