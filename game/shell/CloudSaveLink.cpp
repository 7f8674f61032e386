/*
 * Connects the storage modules with the running session and the header. Saves and loads take the
 * synchroniser from the current GameSession, and their outcomes come back through Synchronizer's
 * static events. The constructor's save handlers stay connected, while those of Load last for one
 * answer.
 */
#include "game/shell/CloudSaveLink.h"

#include "game/shell/CastleNode.h"
#include "game/shell/GameSession.h"
#include "game/shell/PermanentObjects.h"
#include "modules/storage/StorageItemsManager.h"
#include "modules/storage/Synchronizer.h"
#include "modules/store/StoreManager.h"
#include "platform/Log.h"

using platform::Log;
using Tovaro::Storage::StorageItemsManager;
using Tovaro::Storage::Synchronizer;

namespace {

Tovaro::Storage::WWWSynchronizer* RunSynchronizer() {
    GameSession* session = GameSession::Current();
    if (!session) Log::Error("CloudSaveLink: no game session, so no status save or load");
    return session ? &session->WWWSynchronizer : nullptr;
}

}  // namespace

CloudSaveLink::CloudSaveLink() {
    // The outcome of every status save, so the log shows whether the server has it.
    Synchronizer::OnSaveSuccess.Add([](int32_t Ver) { Log::Info("Status saved to the server, version {}", Ver); },
                                    *this);
    Synchronizer::OnSaveError.Add(
        [](Tovaro::BaaS::Error error) {
            // Empty change stacks are reported this way too: nothing was sent.
            if (error == Tovaro::BaaS::Error::MissingData) Log::Info("Status save: no changes to send");
            else Log::Warning("Status save failed: {}", Tovaro::BaaS::ErrorName(error));
        },
        *this);
}

void CloudSaveLink::Save() {
    if (auto* synchronizer = RunSynchronizer()) StorageItemsManager::SaveStackToServer(*synchronizer);
}

void CloudSaveLink::Load() {
    auto* synchronizer = RunSynchronizer();
    // Leaves before the indicator is shown, since without a synchroniser no answer would come to
    // hide it.
    if (!synchronizer) return;
    PermanentObjects::ShowLoading();
    // Drops the handlers of a load still under way, so that starting a second one does not handle
    // the same answer twice.
    EndLoad();
    loadSuccess_ = Synchronizer::OnLoadSuccess.Add(
        [this](int32_t Ver) {
            // The events are shared by all loads, so this load's handlers go before the result is
            // applied and a later load's answer does not reach them.
            EndLoad();
            Loaded(Ver);
        },
        *this);
    loadError_ = Synchronizer::OnLoadError.Add(
        [this](Tovaro::BaaS::Error error) {
            EndLoad();
            LoadFailed(error);
        },
        *this);
    Log::Info("Let us load from server");
    // Sent after both handlers are connected, so even an immediate answer is caught.
    StorageItemsManager::LoadFromServer(*synchronizer);
}

void CloudSaveLink::EndLoad() {
    loadSuccess_.Disconnect();
    loadError_.Disconnect();
}

void CloudSaveLink::LoadFailed(Tovaro::BaaS::Error) { PermanentObjects::HideLoading(); }

void CloudSaveLink::Loaded(int32_t) {
    PermanentObjects::HideLoading();
    auto* header = PermanentObjects::CurrentHeader();
    if (header && header->Golds)
        if (auto* gold = Tovaro::Store::StoreManager::GetInventoryItem("gold")) header->Golds->SetValue(gold->GetBalance());
    // The castle number is worked out afresh from the store, which after a load may have another
    // node equipped.
    CastleNode::RefreshHeader();
}
