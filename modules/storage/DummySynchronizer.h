#pragma once
// A save keeper without a backend: the payload lives in one file on the device. Every
// save replaces the file and answers version 1; a load reads it back as version 1.
#include <filesystem>
#include <string>

#include "modules/storage/Synchronizer.h"

namespace Tovaro::Storage {

class DummySynchronizer : public Synchronizer {
public:
    // The file in the player's profile folder unless a path is given.
    static std::filesystem::path DefaultPath();

    DummySynchronizer();
    explicit DummySynchronizer(std::filesystem::path path);

    std::filesystem::path Path;

    void Save(std::string Value) override;
    void Load() override;
};

}  // namespace Tovaro::Storage
