/*
 * Gives a castle its state from the store catalogue and answers taps on it. SetOrder must be
 * called in path order with one shared MapProgress, because the flags set by earlier widgets
 * decide whether later ones are locked. The item it stores in PVI is what OnClick later uses to
 * choose a dialog, and a confirmed challenge goes on to SceneLoader.
 */
#include "game/map/MapCastle.h"

#include "engine/ui/RectTransform.h"
#include "game/map/CastleUpgradeVG.h"
#include "game/map/MapArt.h"
#include "game/map/MapProgress.h"
#include "game/map/MapUIScript.h"
#include "game/shell/SceneLoader.h"
#include "game/ui/DialogsUI.h"
#include "modules/store/Category.h"
#include "platform/Log.h"

void MapCastle::SetLook(MapCastleLook look) {
    look_ = look;
    if (auto* image = Picture.Get()) image->SetPicture(MapArt::CastlePicture(Order, look));
}

// If castle 3 is due, it sets ReachedToChallengingCastle, so castle 4 and those after it take the
// locked branch.
void MapCastle::SetOrder(int n, MapProgress& progress) {
    Order = n;
    if (!progress.ReachedToEquipedNode && !progress.ReachedToChallengingCastle) {
        auto* castles = MapProgress::CastlesCategory();
        // The cast gives null both for a missing item and for one of another type. The castle then
        // keeps its previous look and button state, and just its title is filled in.
        PVI = castles ? dynamic_cast<CastleUpgradeVG*>(castles->GetItem("castle_" + std::to_string(n))) : nullptr;
        if (!PVI) {
            platform::Log::Error("MapCastle: the catalogue has no castle_{}", n);
        } else if (PVI->IsCurrentlyChallenging()) {
            platform::Log::Info("IsCurrentlyChallenging Castle {}", n);
            progress.ReachedToChallengingCastle = true;
            ShowAttention(true);
            if (auto* view = progress.MapView.Get()) view->CurrentAttentionNode = engine::Handle<MapCastleAndNodeCommon>(this);
            SetInteractable(true);
            SetLook(MapCastleLook::Due);
        } else if (PVI->IsEquiped() && !PVI->DidBeat()) {
            SetInteractable(false);
            SetLook(MapCastleLook::Current);
        } else {
            SetInteractable(true);
            SetLook(MapCastleLook::Beaten);
        }
    } else {
        PVI = nullptr;
        progress.ReachedToEquipedNode = true;
        SetInteractable(false);
        SetLook(MapCastleLook::Locked);
    }
    FillUI(progress);
}

void MapCastle::FillUI(MapProgress& progress) {
    auto* title = TitleOb.Get();
    const CastleInfo* info = progress.CastleInfoOf(Order);
    if (!title || !info) return;
    title->SetText(info->Title);
    title->SetColor(info->TextColor == CastleTitleColor::White ? engine::ui::Color{255, 255, 255, 255}
                                                               : engine::ui::Color{20, 20, 20, 255});
}

// A null progress leaves info null and returns early, so progress can be used freely below. A
// castle without PVI, as when locked, falls through to its description.
void MapCastle::OnClick() {
    MapProgress* progress = MapProgress::Current();
    auto* dialogs = DialogsUI::Instance.Get();
    const CastleInfo* info = progress ? progress->CastleInfoOf(Order) : nullptr;
    if (!info || !dialogs) return;
    if (PVI && PVI->IsCurrentlyChallenging()) {
        // The dialog can outlast this castle, so the button holds a handle and does nothing once
        // the castle is gone.
        engine::Handle<MapCastle> self(this);
        dialogs->GetConfirmDialog()
            .SetTitle(info->Title)
            .SetText(info->Description)
            .SetGreenButtonText("ابدأ التحدي")
            .SetRedButtonText("إلغاء")
            .GreenButtonOnClick([self] {
                if (auto* castle = self.Get()) castle->StartCastleChallenge();
            })
            .Show();
        return;
    }
    // A castle that is not the current one counts as completed here, since locked ones have no
    // PVI.
    if (PVI && (PVI != progress->CurrentCastle || PVI->DidBeat())) {
        dialogs->GetInfoDialog().SetTitle(info->Title).SetText("لقد تم إتمام هذه القلعة").Show();
        return;
    }
    dialogs->GetInfoDialog().SetTitle(info->Title).SetText(info->Description).Show();
}

void MapCastle::StartCastleChallenge() {
    MapProgress* progress = MapProgress::Current();
    if (const CastleInfo* info = progress ? progress->CastleInfoOf(Order) : nullptr) SceneLoader::GoToCastleChallenge(*info);
}

float MapCastle::AttentionY() const {
    auto* rect = Owner().GetComponent<engine::ui::RectTransform>();
    return rect ? rect->AnchoredPosition().y : 0;
}
