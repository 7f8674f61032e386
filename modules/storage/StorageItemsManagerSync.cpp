// The cloud-save half of StorageItemsManager: assembling the payload from the change
// stacks, settling them after a successful save, and clearing the device before a load.
#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <utility>

#include "modules/core/TovaroPrefs.h"
#include "modules/storage/SavePayload.h"
#include "modules/storage/StorageItemsManager.h"
#include "modules/storage/Synchronizer.h"
#include "modules/store/Equipable.h"
#include "modules/store/StoreManager.h"
#include "platform/PrefsStore.h"

namespace Tovaro::Storage {

namespace {

constexpr std::array<StackType, 4> kStacks{StackType::Int, StackType::Float, StackType::Bool, StackType::String};

// The save under way, if any: what it sent, and which keys were saved again since (those
// must stay in their stacks, their new values have not been sent). Memory only: after a
// restart the reply can no longer arrive and the stacks are sent whole again.
struct PendingSave {
    std::array<std::vector<std::string>, 4> sent;
    std::array<std::set<std::string, std::less<>>, 4> savedAgain;
};

std::optional<PendingSave>& Pending() {
    static std::optional<PendingSave> pending;
    return pending;
}

engine::Connection& SuccessStep() {
    static engine::Connection connection;
    return connection;
}

std::size_t Index(StackType type) { return static_cast<std::size_t>(type); }

}  // namespace

void StorageItemsManager::NoteStackPush(StackType type, std::string_view str) {
    auto& pending = Pending();
    if (pending) pending->savedAgain[Index(type)].emplace(str);
}

void StorageItemsManager::SaveStackToServer(Synchronizer& synchronizer) {
    std::vector<PayloadValue> values;
    PendingSave pending;
    for (StackType type : kStacks) {
        for (const std::string& key : StackStorage(type).Get()) {
            PayloadValue v;
            v.Type = type;
            v.Key = key;
            // From the store, not the items: only what was saved is sent, and a key
            // removed since it was pushed goes as its type's default.
            switch (type) {
            case StackType::Int: v.Value = TovaroPrefs::GetInt(key); break;
            case StackType::Float: v.Value = TovaroPrefs::GetFloat(key); break;
            case StackType::Bool: v.Value = TovaroPrefs::GetBool(key); break;
            case StackType::String: v.Value = TovaroPrefs::GetString(key); break;
            }
            values.push_back(std::move(v));
            pending.sent[Index(type)].push_back(key);
        }
    }
    if (values.empty()) {
        Synchronizer::TriggerOnSaveError(BaaS::Error::MissingData);
        return;
    }
    // One success step however many saves are under way; the latest payload is the one
    // whose keys it settles (it holds every key of the earlier ones too).
    Pending() = std::move(pending);
    if (!SuccessStep().Connected())
        SuccessStep() = Synchronizer::OnSaveSuccess.Add([](int32_t Ver) { EmptyStacksOnSaveSuccess(Ver); });
    synchronizer.Save(WriteSavePayload(values));
}

void StorageItemsManager::EmptyStacksOnSaveSuccess(int32_t Ver) {
    SuccessStep().Disconnect();
    auto pending = std::exchange(Pending(), std::nullopt);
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
}

void StorageItemsManager::LoadFromServer(Synchronizer& synchronizer) { synchronizer.Load(); }

void StorageItemsManager::DeleteAllKeys() {
    platform::PrefsStore::Transaction transaction(platform::PrefsStore::Device());
    // A copy: removing never creates items, but an item's owner might.
    const std::vector<StorageItem*> items = StorageItems();
    for (StorageItem* item : items)
        if (item->PushToStack) item->Remove();
    for (auto* item : Tovaro::Store::StoreManager::GetPurchaseableVirtualItems()) {
        auto* equipable = dynamic_cast<Tovaro::Store::Equipable*>(item);
        if (equipable && equipable->HasMultipleInstances) equipable->ClearInstances();
    }
    // Changes not yet sent give way to the loaded data.
    RemoveStacks();
    // A save under way can no longer settle anything: its reply must not empty the
    // stacks or move the version of the data that replaces it.
    Pending().reset();
    SuccessStep().Disconnect();
}

}  // namespace Tovaro::Storage
