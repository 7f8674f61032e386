/*
 * Takes over the screen while the map is open and gives it back on closing: Awake hides the header
 * and background, pauses the music and has MapProgress work out the player's position, and
 * OnDestroy undoes the screen and music changes. The static calls pass straight to the run's
 * MapProgress and do nothing when no engine is running.
 */
#include "game/map/MapSceneManager.h"

#include "game/map/MapFriendPinsManager.h"
#include "game/map/MapProgress.h"
#include "game/map/OnlineMapBlinkingStars.h"
#include "game/shell/GameSession.h"
#include "game/shell/PermanentBackground.h"
#include "game/shell/PermanentObjects.h"
#include "game/shell/SceneLoader.h"
#include "game/ui/AudioSourceItem.h"
#include "game/ui/BackButtonPress.h"
#include "game/ui/DialogsUI.h"

namespace {

AudioSourceItem* BackgroundMusic() {
    auto* objects = PermanentObjects::Instance.Get();
    return objects ? objects->BackgroundMusicSource.Get() : nullptr;
}

}  // namespace

void MapSceneManager::MoveToNextNode() {
    if (MapProgress* progress = MapProgress::Current()) progress->MoveToNextNode();
}
void MapSceneManager::CastleIsBeated() {
    if (MapProgress* progress = MapProgress::Current()) progress->CastleIsBeated();
}
void MapSceneManager::MoveToNextCastle() {
    if (MapProgress* progress = MapProgress::Current()) progress->MoveToNextCastle();
}
void MapSceneManager::StateThatWeAreDone() {
    if (MapProgress* progress = MapProgress::Current()) progress->StateThatWeAreDone();
}

void MapSceneManager::Awake() {
    MapProgress* progress = MapProgress::Current();
    if (!progress) return;
    // These flags and the node counter outlive the scene, so each opening resets them. A flag left
    // on would make even the first node count as past the player, and after 150 nodes the counter
    // would go on from 151.
    progress->ReachedToEquipedNode = false;
    progress->ReachedToChallengingCastle = false;
    BackButtonPress::OnBackPress.Add([] { SceneLoader::GoToMainScene(); }, *this);
    progress->NodesOrder = 1;
    PermanentObjects::ShowHeader(false);
    PermanentBackground::Hide();
    if (auto* objects = PermanentObjects::Instance.Get())
        if (auto* footer = objects->Footer.Get()) footer->ShowHomeButton();
    // On before Derive, so that a node equipped while the position is worked out is followed too.
    progress->FollowEquippedNodes(true);
    progress->Derive();
    if (auto* music = BackgroundMusic()) music->Pause();
    MapFriendPinsManager::Of(GetEngine()).GetFriendsLocations(*this);
    if (auto* bar = Owner().FindChild("TopBar")) OnlineMapBlinkingStarsManager::BuildField(*bar, 14);
}

void MapSceneManager::OnDestroy() {
    PermanentBackground::Show();
    PermanentObjects::ShowHeader(true);
    if (auto* music = BackgroundMusic()) music->Play();
    // The service lives on after the scene, so following has to be switched off here.
    if (MapProgress* progress = MapProgress::Current()) progress->FollowEquippedNodes(false);
}

void MapSceneManager::ShowMapDescription() {
    GameSession* session = GameSession::Current();
    // Without a session the ordinary mode is described; only a factor other than 1 selects the
    // doubled one.
    const bool single = !session || session->PrizeMultiplyFactor == 1;
    std::string title = single ? "تحدي القلاع" : "التحدي المضاعف";
    std::string text =
        single ? "تحدى أحد اللاعبين عشوائياً بعشر أسئلة واحصل على دنانير بعدد اجاباتك الصحيحة وسيفقد الخاسر الدنانير "
                 "بعدد اجاباته الخاطئة مع صعود الفائز للمرحلة المقبلة لاجتياز القلاع"
               : "تحدى أحد اللاعبين عشوائياً بعشر أسئلة وستحصل على دنانير ضعف عدد الأجوبة الصحيحة في حال الفوز مع "
                 "تجاوزك مرحلة باتجاه القلاع وسيفقد الخاسر دنانير بضعف عدد الأسئلة الخاطئة";
    text += "\n\r لبدء اللعب اضغط على رقم المرحلة الحالية الخاصة بك";
    if (auto* dialogs = DialogsUI::Instance.Get()) dialogs->GetInfoDialog().SetTitle(title).SetText(text, 35).Show();
}
