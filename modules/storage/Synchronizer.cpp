#include "modules/storage/Synchronizer.h"

#include <cstdint>

#include "modules/core/TovaroPrefs.h"
#include "modules/storage/SavePayload.h"
#include "modules/storage/StorageItemsManager.h"
#include "platform/Log.h"
#include "platform/PrefsStore.h"

namespace Tovaro::Storage {

void Synchronizer::TriggerOnSaveError(BaaS::Error error) { OnSaveError.Invoke(error); }

void Synchronizer::ProccessLoadedValues(std::string_view loadedString, int32_t Ver) {
    platform::Log::Info("loadedString " + std::string(loadedString));
    auto payload = ReadSavePayload(loadedString);
    if (payload.Error) {
        if (*payload.Error == BaaS::Error::WrongDataPassed) {
            platform::Log::Info(std::string(loadedString));
            platform::Log::Warning("Loaded data refused: " + payload.Problem);
        }
        OnLoadError.Invoke(*payload.Error);
        return;
    }
    {
        // The old keys go and the loaded ones arrive in one commit: a crash half-way
        // leaves the device with either its own data or the loaded data, never a mix.
        platform::PrefsStore::Transaction transaction(platform::PrefsStore::Device());
        StorageItemsManager::DeleteAllKeys();
        // Straight into the store, past the items: loaded data is not sent back.
        for (const auto& v : payload.Values) {
            switch (v.Type) {
            case StackType::Int: TovaroPrefs::SetInt(v.Key, std::get<int32_t>(v.Value)); break;
            case StackType::Float: TovaroPrefs::SetFloat(v.Key, std::get<float>(v.Value)); break;
            case StackType::Bool: TovaroPrefs::SetBool(v.Key, std::get<bool>(v.Value)); break;
            case StackType::String: TovaroPrefs::SetString(v.Key, std::get<std::string>(v.Value)); break;
            }
        }
        StorageItemsManager::DataVersion().Set(Ver < INT32_MAX ? Ver + 1 : Ver).Save();
    }
    OnLoadSuccess.Invoke(Ver);
}

}  // namespace Tovaro::Storage
