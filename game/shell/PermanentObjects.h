#pragma once
// The objects every scene shares for the whole run: header and footer, the player's
// gold and diamonds, the background music, the loading indicator and the pieces lent to
// dialogs. Keeps the header's counters in step with the balances, starts the free-gold
// hour when gold runs low, and asks before the frame's buttons leave a running match.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/SceneInstance.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/Picture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/shell/RetryingCaption.h"
#include "game/ui/AudioSourceItem.h"
#include "game/ui/FooterScriptUI.h"
#include "game/ui/HeaderScriptUI.h"
#include "modules/storage/IntStorageItem.h"
#include "modules/store/InventoryItem.h"

class PermanentObjects : public engine::Component {
public:
    static constexpr engine::SceneInstance<PermanentObjects> Instance{};

    engine::Handle<HeaderScriptUI> Header;
    engine::Handle<FooterScriptUI> Footer;
    Tovaro::Store::InventoryItem* PlayerGolds = nullptr;
    Tovaro::Store::InventoryItem* PlayerDiamonds = nullptr;
    engine::Handle<AudioSourceItem> BackgroundMusicSource;
    engine::AudioClipRef BackgroundMusic;
    engine::AudioClipRef GoldSound;
    Tovaro::Storage::IntStorageItem FreeGoldsPerHour{"free_golds_per_hour"};
    // Shown over every scene while something is awaited: Loading->SetActive(true/false).
    engine::Handle<engine::GameObject> Loading;
    // The veil's line: what is awaited, or that a failed request is being tried again.
    engine::Handle<engine::ui::Text> LoadingNote;
    static constexpr std::string_view LoadingCaption = "جاري التحميل";
    static constexpr std::string_view RetryingCaption = kRetryingCaption;
    // Holds the challenger card that challenge dialogs borrow.
    engine::Handle<engine::GameObject> Challenger;
    engine::ui::Picture AlternativeAvatar;
    Tovaro::Storage::IntStorageItem FreeGoldsStorage{"free_golds"};

    // Set by the quiz while a match runs.
    bool ShouldShowConfirmOnButtonsClick = false;
    std::string ConfirmMessageOnButtonsClick;

    // Gold below which the free-gold hour starts.
    static constexpr int32_t FreeGoldsThreshold = 10;

    void GoToMainScene();
    void GoToMarket();
    void GoToSettings();
    void OnGoldChange(Tovaro::Store::InventoryItem& item, int32_t Amount);
    void OnDiamondsChange(Tovaro::Store::InventoryItem& item, int32_t Amount);

    // The loading indicator, when it exists.
    // The player's gold: the persistent item once it exists, the catalogue's before.
    static Tovaro::Store::InventoryItem* Golds();
    static void ShowLoading();
    // Hiding the veil puts its line back to LoadingCaption.
    static void HideLoading();
    static void SetLoadingNote(std::string_view note);
    // The veil's line while a failed request is tried again (RetryingCaption), or back to
    // the usual one when a reply came.
    static void ShowRetrying(bool on) { SetLoadingNote(on ? RetryingCaption : LoadingCaption); }
    // Gold about to be won on a result screen: the header's counter keeps what it shows
    // (and plays no burst) for at most `seconds`, until FlyGold shows the gain arriving.
    static void HoldGold(float seconds);
    // Coins fly from `from` to the header's counter, which counts up as they land.
    static void FlyGold(const engine::ui::RectTransform& from);
    // Shows or hides the header (scenes that have their own top bar hide it).
    static void ShowHeader(bool on);
    // The header, and its profile (name, picture, castle), when they exist.
    static HeaderScriptUI* CurrentHeader();
    static HeaderProfileUI* HeaderProfile();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void LeaveTo(void (*go)());
    // What a running quiz asks of the frame (confirmation, loading veil, menu music).
    void ListenToQuiz();
    std::vector<engine::ScopedConnection> quiz_;
    // The leave question of a running match is up: it goes when the match ends under it.
    bool leaveAsked_ = false;
};
