/*
 * Moves the player along the castles and nodes by giving and equipping store items, and keeps
 * pointers to the current pair. Derive fills those pointers from the store first; after that
 * MoveToNextNode steps inside a castle until its nodes run out and marks the castle as being
 * challenged, and CastleIsBeated opens the next one. Equipping raises a category event, which the
 * one-time report and the map's follower listen to, so handlers are connected before the equip
 * they must hear.
 */
#include "game/map/MapProgress.h"

#include "engine/Engine.h"
#include "game/map/CastleUpgradeVG.h"
#include "game/map/MapUIScript.h"
#include "game/shell/GameManagerScript.h"
#include "game/shell/GameSettings.h"
#include "game/shell/PermanentObjects.h"
#include "game/ui/DialogsUI.h"
#include "modules/storage/DictionaryStorageItem.h"
#include "modules/store/CategoriesManager.h"
#include "modules/store/Category.h"
#include "modules/store/InventoryItem.h"
#include "modules/store/StoreManager.h"
#include "modules/store/UpgradeVG.h"
#include "platform/Log.h"

namespace Store = Tovaro::Store;
using platform::Log;

namespace {

bool Owned(Store::PurchaseableVirtualItem& item) { return item.GetInventory().GetBalance() >= 1; }

}  // namespace

MapProgress* MapProgress::Current() {
    engine::Engine* engine = engine::Engine::Current();
    return engine ? &Of(*engine) : nullptr;
}

MapProgress& MapProgress::Of(engine::Engine& engine) { return engine.GetServices().Get<MapProgress>(); }

const std::vector<CastleInfo>& MapProgress::Castles() {
    if (!castlesRead_) {
        // Set before the read, so a missing or broken file is tried and logged once and not at
        // every call.
        castlesRead_ = true;
        auto read = CastleInfos::Read(CastleInfos::DefaultFile());
        if (read) castles_ = std::move(*read);
        else Log::Error("MapProgress: {}", read.error().message);
        if (read && castles_.size() != CastlesCount)
            Log::Error("MapProgress: the map has {} castle records, not {}", castles_.size(), CastlesCount);
    }
    return castles_;
}

const CastleInfo* MapProgress::CastleInfoOf(int order) {
    const auto& all = Castles();
    // Orders count from 1: order 1 is record 0, and 0 or anything past the last record gives null.
    if (order < 1 || static_cast<std::size_t>(order) > all.size()) return nullptr;
    return &all[static_cast<std::size_t>(order - 1)];
}

Store::Category* MapProgress::CastlesCategory() { return Store::CategoriesManager::GetCategory("Castles"); }
Store::Category* MapProgress::CastlesNodesCategory() { return Store::CategoriesManager::GetCategory("CastleNodes"); }

CastleUpgradeVG* MapProgress::CastleOf(const Store::UpgradeVG& node) {
    if (node.ParentEquipables.empty()) return nullptr;
    return dynamic_cast<CastleUpgradeVG*>(node.ParentEquipables.front());
}

void MapProgress::Derive() {
    Store::Category* castles = CastlesCategory();
    Store::Category* nodes = CastlesNodesCategory();
    if (!castles || !nodes) {
        Log::Error("MapProgress: the catalogue has no castles or no castle nodes");
        return;
    }
    CurrentCastle = dynamic_cast<CastleUpgradeVG*>(castles->GetEquipedItem());
    // With no castle equipped, CurrentCastle is null here, which makes MoveToNextCastle pick the
    // first castle and, if need be, equip its first node; the node is therefore read only
    // afterwards.
    if (!CurrentCastle) MoveToNextCastle();
    CurrentCastleNode = dynamic_cast<Store::UpgradeVG*>(nodes->GetEquipedItem());
    if (!CurrentCastleNode) MoveToNextNode();
    // No equipped node is a normal state while a castle's own challenge is due, and leaves nothing
    // to compare with the castle.
    if (!CurrentCastleNode) return;
    CastleUpgradeVG* parent = CastleOf(*CurrentCastleNode);
    if (!parent || parent == CurrentCastle) return;
    // Stored out of step (a node of another castle is equipped): the node decides.
    Log::Warning("MapProgress: the equipped node {} is not of {}; equipping {}",
                 CurrentCastleNode->Name, (CurrentCastle ? CurrentCastle->Name : std::string("any castle")), parent->Name);
    CurrentCastle = parent;
    CurrentCastle->Give();
    CurrentCastle->Equip();
    CurrentCastleNode = dynamic_cast<Store::UpgradeVG*>(nodes->GetEquipedItem());
    if (!CurrentCastleNode) MoveToNextNode();
}

void MapProgress::ArmNodeReport() {
    Store::Category* nodes = CastlesNodesCategory();
    if (!nodes) return;
    nodeReport_.Disconnect();
    nodeReport_ = nodes->OnItemEquiped.Add(
        [this](Store::PurchaseableVirtualItem&, Store::PurchaseableVirtualItem*) {
            // The report is for one equip: it drops itself first, so later equips stay silent
            // until ArmNodeReport is called again.
            nodeReport_.Disconnect();
            GameManagerScript::UpdatePlayerData();
            GameManagerScript::RefreshHeaderCastleNumber();
        },
        *this);
}

void MapProgress::MoveToNextCastle() {
    CastleUpgradeVG* candidate = nullptr;
    bool fromPrevious = false;
    if (CurrentCastle) {
        candidate = dynamic_cast<CastleUpgradeVG*>(CurrentCastle->Next);
        if (!candidate) return;
        fromPrevious = true;
    } else if (Store::Category* castles = CastlesCategory()) {
        for (auto* item : castles->GetPVIs()) {
            auto* castle = dynamic_cast<CastleUpgradeVG*>(item);
            if (castle && !castle->Previous) {
                candidate = castle;
                break;
            }
        }
    }
    if (!candidate) {
        Log::Error("MapProgress: the catalogue has no first castle");
        return;
    }
    CurrentCastle = candidate;
    // Ownership guards the reward: a castle already owned brings no gold again. The very first
    // castle brings none either, as no castle was passed to reach it.
    if (!Owned(*candidate)) {
        if (fromPrevious) {
            if (Store::InventoryItem* gold = PermanentObjects::Golds()) {
                goldReport_.Disconnect();
                // Connected before Increase, because the balance change to announce happens inside
                // that call.
                goldReport_ = gold->OnBalanceChanged.Add(
                    [this](Store::InventoryItem&, int32_t amount) { GotGoldsBecausePassedCastle(amount); }, *this);
                gold->Increase(GameSettings::Get().GoldsOnCastlePass);
            }
        }
        candidate->Give();
        candidate->Equip();
    }
    // A castle that already has a current node keeps it; otherwise the first node is given and
    // equipped, with the report armed before the equip.
    CurrentCastleNode = candidate->GetCurrentUpgrade();
    if (CurrentCastleNode) return;
    CurrentCastleNode = candidate->GetFirstUpgrade();
    if (!CurrentCastleNode) return;
    ArmNodeReport();
    CurrentCastleNode->Give();
    CurrentCastleNode->Equip();
}

void MapProgress::MoveToNextNode() {
    if (!CurrentCastleNode) return;
    if (!CurrentCastleNode->Next && CurrentCastle && !CurrentCastle->Next && CurrentCastle->DidBeat()) return;
    if (Store::UpgradeVG* next = CurrentCastleNode->Next) {
        ArmNodeReport();
        next->Give();
        // The pointer moves only when Equip returns true, so a refusal leaves the player on the
        // old node.
        if (next->Equip()) CurrentCastleNode = next;
        return;
    }
    // The tenth node: the castle's own challenge is due, and no node is equipped meanwhile.
    if (CurrentCastle && !CurrentCastle->DidBeat()) {
        CurrentCastle->SetAsCurrentlyChallenging();
        CurrentCastleNode->Unequip();
        // With the pointer null a repeated call returns at its first check, so the player waits
        // here until CastleIsBeated moves on.
        CurrentCastleNode = nullptr;
    }
}

void MapProgress::CastleIsBeated() {
    if (!CurrentCastle) {
        Log::Warning("MapProgress: a castle was beaten with no current castle");
        return;
    }
    CurrentCastle->SetAsBeated();
    // Read before the move, which changes CurrentCastle. Beating castle 14 of 15 moves to castle
    // 15, which has no next; asked afterwards, the game would be declared finished one castle
    // early.
    const bool hasNext = CurrentCastle->Next != nullptr;
    MoveToNextCastle();
    if (!hasNext) StateThatWeAreDone();
}

void MapProgress::StateThatWeAreDone() {
    Tovaro::Storage::DictionaryStorageItem done("castles_done");
    // The stored record makes the congratulation a one-time event, across restarts too.
    if (done.IsPreviouslyStored()) return;
    if (auto* dialogs = DialogsUI::Instance.Get())
        dialogs->GetInfoDialog().SetTitle("لقد فزت").SetText("تهانينا, لقد قمت بإنهاء كافة المراحل").Show();
    if (CurrentCastle) done.SetString("castle", CurrentCastle->Name);
    // The last node is unequipped while the last castle's challenge is due: the record
    // then names the castle's tenth node, the last one the player passed.
    if (CurrentCastleNode) done.SetString("node", CurrentCastleNode->Name);
    else if (CurrentCastle && !CurrentCastle->Upgrades.empty())
        done.SetString("node", CurrentCastle->Upgrades.back()->Name);
    done.Save();
}

void MapProgress::GotGoldsBecausePassedCastle(int32_t amount) {
    // Dropped before the check below, so that a gold change after the challenge is not announced
    // as a castle reward.
    goldReport_.Disconnect();
    if (CastleChallenge) return;
    if (auto* dialogs = DialogsUI::Instance.Get())
        dialogs->GetInfoDialog()
            .SetTitle("مبروك")
            .SetText("لقد حصلت على " + std::to_string(amount) + " دينار لتجاوزك القلعة")
            .Show();
}

void MapProgress::CastleNodeIsChanged(Store::PurchaseableVirtualItem& item, Store::PurchaseableVirtualItem* parent) {
    if (auto* view = MapView.Get()) view->HideAttention();
    CurrentCastleNode = dynamic_cast<Store::UpgradeVG*>(&item);
    // A null parent, or one that is not a castle, leaves CurrentCastle null.
    CurrentCastle = dynamic_cast<CastleUpgradeVG*>(parent);
}

void MapProgress::FollowEquippedNodes(bool on) {
    // Dropping the old connection first means that turning it on twice still gives one handler.
    follow_.Disconnect();
    if (!on) return;
    if (Store::Category* nodes = CastlesNodesCategory())
        follow_ = nodes->OnItemEquiped.Add(
            [this](Store::PurchaseableVirtualItem& item, Store::PurchaseableVirtualItem* parent) {
                CastleNodeIsChanged(item, parent);
            },
            *this);
}
