#include "modules/storage/WWWSynchronizer.h"

#include "modules/baas/API.h"
#include "modules/storage/StorageItemsManager.h"

namespace Tovaro::Storage {

void WWWSynchronizer::Save(std::string Value) {
    BaaS::SynchronizerSaveRequest request;
    request.Value = std::move(Value);
    request.Ver = StorageItemsManager::DataVersion().Get();
    BaaS::API::SynchronizerSave(request, [](const BaaS::SynchronizerSaveResult& result) {
        if (result.isError) {
            OnSaveError.Invoke(result.Error);
            return;
        }
        OnSaveSuccess.Invoke(result.Ver);
    });
}

void WWWSynchronizer::Load() {
    BaaS::API::SynchronizerLoad({}, [](const BaaS::SynchronizerLoadResult& result) {
        if (result.isError) {
            OnLoadError.Invoke(result.Error);
            return;
        }
        ProccessLoadedValues(result.Value, result.Ver);
    });
}

}  // namespace Tovaro::Storage
