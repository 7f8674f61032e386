#include "modules/storage/Synchronizer.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "modules/core/TovaroPrefs.h"
#include "modules/storage/SavePayload.h"
#include "modules/storage/StorageItemsManager.h"
#include "platform/Log.h"
#include "platform/PrefsStore.h"

namespace Tovaro::Storage {

Synchronizer::~Synchronizer() {
    // Its answer can no longer come, and nothing may be sent through it again.
    if (CloudSaveState* flight = CloudSaveState::IfAny(); flight != nullptr && flight->keeper == this)
        flight->keeper = nullptr;
}

void Synchronizer::TriggerOnSaveError(BaaS::Error error) { OnSaveError.Invoke(error); }

void Synchronizer::Fetch(Fetched done) { done(BaaS::Error::ServiceNotAvailable, {}, 0); }

namespace {

using Values = std::vector<PayloadValue>;

std::optional<Values> ReadLoaded(std::string_view loadedString, BaaS::Error& error) {
    auto payload = ReadSavePayload(loadedString);
    if (payload.Error) {
        if (*payload.Error == BaaS::Error::WrongDataPassed) {
            platform::Log::Info(std::string(loadedString));
            platform::Log::Warning("Loaded data refused: {}", payload.Problem);
        }
        error = *payload.Error;
        return std::nullopt;
    }
    return std::move(payload.Values);
}

void PutInStore(const PayloadValue& v) {
    switch (v.Type) {
    case StackType::Int: TovaroPrefs::SetInt(v.Key, std::get<int32_t>(v.Value)); break;
    case StackType::Float: TovaroPrefs::SetFloat(v.Key, std::get<float>(v.Value)); break;
    case StackType::Bool: TovaroPrefs::SetBool(v.Key, std::get<bool>(v.Value)); break;
    case StackType::String: TovaroPrefs::SetString(v.Key, std::get<std::string>(v.Value)); break;
    }
}

constexpr StackType kStacks[] = {StackType::Int, StackType::Float, StackType::Bool, StackType::String};

// The old keys go and the loaded ones arrive in one commit: a crash half-way leaves the
// device with either its own data or the loaded data, never a mix. `kept` goes back on
// top, with the stacks that name it.
void Replace(const Values& loaded, const Values& kept, int32_t Ver) {
    platform::PrefsStore::Transaction transaction(platform::PrefsStore::Device());
    std::vector<std::vector<std::string>> stacks;
    for (StackType type : kStacks) stacks.push_back(StorageItemsManager::StackStorage(type).Get());
    StorageItemsManager::DeleteAllKeys();
    // Straight into the store, past the items: loaded data is not sent back.
    for (const auto& v : loaded) PutInStore(v);
    for (const auto& v : kept) PutInStore(v);
    if (!kept.empty())
        for (std::size_t i = 0; i < stacks.size(); ++i)
            StorageItemsManager::StackStorage(kStacks[i]).Set(std::move(stacks[i])).Save();
    StorageItemsManager::DataVersion().Set(Ver < INT32_MAX ? Ver + 1 : Ver).Save();
}

}  // namespace

void Synchronizer::ProccessLoadedValues(std::string_view loadedString, int32_t Ver) {
    platform::Log::Info("loadedString {}", loadedString);
    BaaS::Error error = BaaS::Error::Unkonw;
    auto loaded = ReadLoaded(loadedString, error);
    if (!loaded) {
        OnLoadError.Invoke(error);
        return;
    }
    Replace(*loaded, {}, Ver);
    OnLoadSuccess.Invoke(Ver);
}

bool Synchronizer::MergeLoadedValues(std::string_view loadedString, int32_t Ver) {
    BaaS::Error error = BaaS::Error::Unkonw;
    auto loaded = ReadLoaded(loadedString, error);
    if (!loaded) return false;
    Values kept;
    for (StackType type : kStacks)
        for (const std::string& key : StorageItemsManager::StackStorage(type).Get())
            kept.push_back(StorageItemsManager::StoredValue(type, key));
    Replace(*loaded, kept, Ver);
    return true;
}

}  // namespace Tovaro::Storage
