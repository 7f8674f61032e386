/*
 * Turns the keeper's calls into backend requests and their replies into the run's events. Load is
 * Fetch plus applying the result, while a merge after a conflict calls Fetch alone and so raises
 * no load event.
 */
#include "modules/storage/WWWSynchronizer.h"

#include "modules/baas/API.h"
#include "modules/storage/StorageItemsManager.h"

namespace Tovaro::Storage {

void WWWSynchronizer::Save(std::string Value, std::string_view Key) {
    BaaS::SynchronizerSaveRequest request;
    request.Value = std::move(Value);
    request.SaveKey = std::string(Key);
    // Read at each send, so a repeated payload keeps its key but carries the current version.
    request.Ver = StorageItemsManager::DataVersion().Get();
    BaaS::API::SynchronizerSave(request, [](const BaaS::SynchronizerSaveResult& result) {
        if (result.isError) {
            OnSaveError.Invoke(result.Error);
            return;
        }
        // EmptyStacksOnSaveSuccess stores Ver + 1: a reply of 7 makes the next save carry 8.
        OnSaveSuccess.Invoke(result.Ver);
    });
}

void WWWSynchronizer::Load() {
    Fetch([](std::optional<BaaS::Error> error, std::string payload, int32_t Ver) {
        if (error) {
            OnLoadError.Invoke(*error);
            return;
        }
        ProccessLoadedValues(payload, Ver);
    });
}

void WWWSynchronizer::Fetch(Fetched done) {
    BaaS::API::SynchronizerLoad({}, [done = std::move(done)](const BaaS::SynchronizerLoadResult& result) {
        if (result.isError) done(result.Error, {}, 0);
        else done(std::nullopt, result.Value, result.Ver);
    });
}

}  // namespace Tovaro::Storage
