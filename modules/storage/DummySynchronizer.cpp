/*
 * Stands in for a cloud keeper with a local file, answering through the same events before Save or
 * Load returns. Save reports success or an error; Load hands the text it read to
 * ProccessLoadedValues or reports an error.
 */
#include "modules/storage/DummySynchronizer.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/Log.h"
#include "platform/Profile.h"

namespace Tovaro::Storage {

namespace {
std::filesystem::path& PathSetting() {
    // A function-local static is built on first use, so the setting can be used during static
    // initialisation too.
    static std::filesystem::path path;
    return path;
}
}  // namespace

std::filesystem::path DummySynchronizer::DefaultPath() {
    if (!PathSetting().empty()) return PathSetting();
    return platform::Profile::Dir() / "cloud-save.json";
}

void DummySynchronizer::SetDefaultPath(std::filesystem::path path) { PathSetting() = std::move(path); }

DummySynchronizer::DummySynchronizer() : Path(DefaultPath()) {}

DummySynchronizer::DummySynchronizer(std::filesystem::path path) : Path(std::move(path)) {}

void DummySynchronizer::Save(std::string Value, std::string_view) {
    // Written beside the file and renamed over it, so a crash leaves the old payload or
    // the new one, never half of one.
    std::filesystem::path temp = Path;
    // Kept in the same folder as the target, so the rename stays on one file system.
    temp += ".tmp";
    bool written = false;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << Value;
        // Buffered output may fail only when it reaches the file, so flush before testing the
        // stream. The block then closes it ahead of the rename.
        out.flush();
        written = static_cast<bool>(out);
    }
    std::error_code ec;
    if (written) std::filesystem::rename(temp, Path, ec);
    if (!written || ec) {
        // Removes the leftover temporary file; reusing ec discards this call's own result.
        std::filesystem::remove(temp, ec);
        platform::Log::Error("Cannot write the save file {}", Path.string());
        TriggerOnSaveError(BaaS::Error::ServiceNotAvailable);
        return;
    }
    OnSaveSuccess.Invoke(1);
}

void DummySynchronizer::Load() {
    std::ifstream in(Path, std::ios::binary);
    if (!in) {
        OnLoadError.Invoke(BaaS::Error::ServiceNotAvailable);
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        OnLoadError.Invoke(BaaS::Error::ServiceNotAvailable);
        return;
    }
    // An empty file arrives here as empty text, not as a load error.
    ProccessLoadedValues(text.str(), 1);
}

}  // namespace Tovaro::Storage
