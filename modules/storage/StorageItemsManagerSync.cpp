// The cloud-save half of StorageItemsManager: assembling the payload from the change
// stacks, settling them after a successful save, and clearing the device before a load.
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "modules/core/TovaroPrefs.h"
#include "modules/storage/SavePayload.h"
#include "modules/storage/StorageItemsManager.h"
#include "modules/storage/Synchronizer.h"
#include "platform/DeviceId.h"
#include "platform/PrefsStore.h"

namespace Tovaro::Storage {

CloudSaveState& CloudSaveState::Get() { return engine::RunService<CloudSaveState>(); }
CloudSaveState* CloudSaveState::IfAny() { return engine::FindRunService<CloudSaveState>(); }

namespace {

constexpr std::array<StackType, 4> kStacks{StackType::Int, StackType::Float, StackType::Bool, StackType::String};

// Conflicts settled by a merge in a row before the save gives up until it is asked again.
constexpr int kMaxConflictMerges = 2;

CloudSaveState& Flight() { return CloudSaveState::Get(); }

std::size_t Index(StackType type) { return static_cast<std::size_t>(type); }

bool LostOnTheWay(BaaS::Error error) {
    return error == BaaS::Error::InternetConnection || error == BaaS::Error::ServiceNotAvailable ||
           error == BaaS::Error::Unkonw;
}

void Send(Synchronizer& keeper);

void AfterError(BaaS::Error error) {
    auto& flight = Flight();
    if (!flight.pending || !flight.pending->inFlight || error == BaaS::Error::MissingData) return;
    Synchronizer* keeper = flight.keeper;
    PendingSave& pending = *flight.pending;
    pending.inFlight = false;
    const bool again = std::exchange(pending.askedAgain, false);
    if (LostOnTheWay(error)) {
        // Kept for the next save, which sends it again with its key.
        if (again && keeper) Send(*keeper);
        return;
    }
    flight.pending.reset();
    if (error != BaaS::Error::Conflict || !keeper || flight.conflictMerges >= kMaxConflictMerges) return;
    // Another device saved first: take its data under the keys this device still has to
    // send, and send those on the version the server holds.
    ++flight.conflictMerges;
    keeper->Fetch([keeper](std::optional<BaaS::Error> failed, std::string payload, int32_t Ver) {
        auto& now = Flight();
        if (failed || now.pending || now.keeper != keeper) return;
        if (Synchronizer::MergeLoadedValues(payload, Ver)) StorageItemsManager::SaveStackToServer(*keeper);
    });
}

void Send(Synchronizer& keeper) {
    auto& flight = Flight();
    flight.keeper = &keeper;
    if (!flight.success.Connected())
        flight.success = Synchronizer::OnSaveSuccess.Add([](int32_t Ver) { StorageItemsManager::EmptyStacksOnSaveSuccess(Ver); });
    if (!flight.error.Connected()) flight.error = Synchronizer::OnSaveError.Add([](BaaS::Error e) { AfterError(e); });
    flight.pending->inFlight = true;
    // A copy: the keeper may answer before it returns.
    const std::string payload = flight.pending->payload;
    const std::string key = flight.pending->key;
    keeper.Save(payload, key);
}

}  // namespace

PayloadValue StorageItemsManager::StoredValue(StackType type, const std::string& key) {
    PayloadValue v;
    v.Type = type;
    v.Key = key;
    switch (type) {
    case StackType::Int: v.Value = TovaroPrefs::GetInt(key); break;
    case StackType::Float: v.Value = TovaroPrefs::GetFloat(key); break;
    case StackType::Bool: v.Value = TovaroPrefs::GetBool(key); break;
    case StackType::String: v.Value = TovaroPrefs::GetString(key); break;
    }
    return v;
}

void StorageItemsManager::NoteStackPush(StackType type, std::string_view str) {
    CloudSaveState* flight = CloudSaveState::IfAny();
    if (flight != nullptr && flight->pending) flight->pending->savedAgain[Index(type)].emplace(str);
}

void StorageItemsManager::SaveStackToServer(Synchronizer& synchronizer) {
    auto& flight = Flight();
    if (flight.pending && flight.pending->inFlight) {
        flight.pending->askedAgain = true;
        return;
    }
    if (flight.pending && flight.keeper == &synchronizer) {
        Send(synchronizer);
        return;
    }
    std::vector<PayloadValue> values;
    PendingSave pending;
    for (StackType type : kStacks) {
        for (const std::string& key : StackStorage(type).Get()) {
            // From the store, not the items: only what was saved is sent, and a key
            // removed since it was pushed goes as its type's default.
            values.push_back(StoredValue(type, key));
            pending.sent[Index(type)].push_back(key);
        }
    }
    if (values.empty()) {
        Synchronizer::TriggerOnSaveError(BaaS::Error::MissingData);
        return;
    }
    pending.payload = WriteSavePayload(values);
    pending.key = platform::DeviceId::NewRandomId();
    flight.pending = std::move(pending);
    Send(synchronizer);
}

void StorageItemsManager::EmptyStacksOnSaveSuccess(int32_t Ver) {
    auto& flight = Flight();
    flight.success.Disconnect();
    flight.conflictMerges = 0;
    auto pending = std::exchange(flight.pending, std::nullopt);
    {
        platform::PrefsStore::Transaction transaction(platform::PrefsStore::Device());
        // Int, float, string, bool: the order in which the stacks have always been emptied.
        for (StackType type : {StackType::Int, StackType::Float, StackType::String, StackType::Bool}) {
            auto& stack = StackStorage(type);
            if (!pending) {
                stack.Clear();
                continue;
            }
            const auto& sent = pending->sent[Index(type)];
            const auto& again = pending->savedAgain[Index(type)];
            std::vector<std::string> kept;
            for (const std::string& key : stack.Get()) {
                const bool wasSent = std::find(sent.begin(), sent.end(), key) != sent.end();
                if (!wasSent || again.count(key)) kept.push_back(key);
            }
            stack.Set(std::move(kept)).Save();
        }
        DataVersion().Set(Ver < INT32_MAX ? Ver + 1 : Ver).Save();
    }
    // What changed while it was under way goes in the next save.
    if (pending && pending->askedAgain && flight.keeper) SaveStackToServer(*flight.keeper);
}

void StorageItemsManager::LoadFromServer(Synchronizer& synchronizer) { synchronizer.Load(); }

void StorageItemsManager::DeleteAllKeys() {
    platform::PrefsStore::Transaction transaction(platform::PrefsStore::Device());
    // A copy: removing never creates items, but an item's owner might.
    const std::vector<StorageItem*> items = StorageItems();
    for (StorageItem* item : items)
        if (item->PushToStack) item->Remove();
    CloudSaveState* flight = CloudSaveState::IfAny();
    if (flight != nullptr) flight->OnAllKeysDeleted.Invoke();
    // Changes not yet sent give way to the loaded data.
    RemoveStacks();
    // A save under way can no longer settle anything: its reply must not empty the
    // stacks or move the version of the data that replaces it.
    if (flight != nullptr) {
        flight->pending.reset();
        flight->keeper = nullptr;
        flight->success.Disconnect();
    }
}

}  // namespace Tovaro::Storage
