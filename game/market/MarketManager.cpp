/*
 * Builds the market's list from entry templates and fills each entry with its texts and icon.
 * Start adds the packs first, then starts the wait for a rewarded video and adds the invitation if
 * the player is logged in. Each entry is created by NewEntry and put by Place at the running
 * topOffset, so the order of the Place calls is the order on screen. Pack entries are given a
 * PackName to act on, while action entries get a second component that handles the click.
 */
#include "game/market/MarketManager.h"

#include <string>

#include "engine/Engine.h"
#include "engine/ui/ClipPlayer.h"
#include "engine/ui/RectTransform.h"
#include "game/market/AdsManager.h"
#include "game/market/MarketActionPackFacebook.h"
#include "game/market/MarketActionPackUIScript.h"
#include "game/market/MarketActionPackVideo.h"
#include "game/market/MarketMessages.h"
#include "game/market/MarketVirtualCurrencyPackUIScript.h"
#include "game/market/VirtualCurrencyPackUIScript.h"
#include "game/shell/GameSettings.h"
#include "game/shell/PermanentObjects.h"
#include "game/ui/ArabicCount.h"
#include "game/ui/BackButtonPress.h"
#include "modules/social/SocialsManager.h"
#include "modules/store/CategoriesManager.h"
#include "modules/store/Category.h"
#include "modules/store/ItemMarketPrice.h"
#include "modules/store/ItemVirtualPrice.h"
#include "modules/store/VirtualCurrencyPack.h"
#include "platform/Json.h"
#include "platform/Log.h"

using platform::Log;

namespace {

// The pack's own icon in place of the template's; none for other packs.
std::string_view PackIcon(std::string_view pack) {
    if (pack == "gold2") return MarketManager::Gold2;
    if (pack == "gold3") return MarketManager::Gold3;
    if (pack == "gold4") return MarketManager::Gold4;
    return {};
}

// Replaces the children of slot by a fresh instance of the template.
engine::GameObject* PutIcon(engine::GameObject* slot, std::string_view name) {
    // An empty name means there is no special icon: the slot keeps what the template put there,
    // and the caller gets null.
    if (!slot || name.empty()) return nullptr;
    auto& engine = slot->GetEngine();
    for (std::size_t i = 0; i < slot->ChildCount(); ++i) engine.Destroy(*slot->Child(i));
    auto icon = engine.Instantiate(name, slot);
    if (auto* rect = icon ? icon->GetComponent<engine::ui::RectTransform>() : nullptr) rect->Stretch();
    return icon.Get();
}

}  // namespace

MarketManager* MarketManager::Instance() {
    engine::Engine* e = engine::Engine::Current();
    return e ? e->Scenes().FindComponent<MarketManager>() : nullptr;
}

std::string MarketManager::FallbackPriceText(float price) { return platform::FloatText(price) + "$"; }

void MarketManager::Awake() {
    back_ = BackButtonPress::OnBackPress.Add([] { MarketMessages::GoHome(); }, *this);
}

void MarketManager::Start() {
    if (auto* objects = PermanentObjects::Instance.Get())
        if (auto* footer = objects->Footer.Get()) footer->ShowHomeButton();
    if (auto* packs = Tovaro::Store::CategoriesManager::GetCategory("Packs"))
        for (Tovaro::Store::PurchaseableVirtualItem* item : packs->GetPurchaseableVirtualItems())
            if (item) AddPack(*item);
    // The task may add its entry long after Start, below whatever has been listed by then.
    video_ = StartTask(AddVideoButtonOnReady());
    // Asked once, while the scene starts; a login made later does not bring the entry through this
    // line.
    if (Tovaro::Social::SocialsManager::IsLoggedIn(Tovaro::Social::PlatformType::Facebook)) AddFacebookInviteButton();
}

engine::GameObject* MarketManager::NewEntry(std::string_view templateName) {
    // Without a body there is nowhere to list entries, and the callers stop on the null.
    auto* body = MarketBody.Get();
    if (!body) return nullptr;
    return GetEngine().Instantiate(templateName, body).Get();
}

void MarketManager::Place(engine::GameObject& entry) {
    auto* rect = entry.GetComponent<engine::ui::RectTransform>();
    if (!rect) return;
    // Positions run downwards from 0: a first entry 100 high sits at 0 and moves topOffset to 105,
    // so the second sits at -105. An entry without a RectTransform takes no room.
    rect->SetAnchoredPosition({0, -topOffset});
    topOffset += rect->SizeDelta().y + EntryGap;
}

void MarketManager::AddPack(Tovaro::Store::PurchaseableVirtualItem& item) {
    // A null pack is allowed: an item of another type is still listed, with the amount 0.
    auto* pack = dynamic_cast<Tovaro::Store::VirtualCurrencyPack*>(&item);
    const std::string amount = std::to_string(pack ? pack->Amount : 0);
    // The market price is tried first, so an item that has both prices is listed with this one
    // alone.
    if (Tovaro::Store::ItemMarketPrice* market = item.GetMarketItemPrice()) {
        engine::GameObject* entry = NewEntry(MarketVirtualCurrencyPack);
        auto* ui = entry ? entry->GetComponent<MarketVirtualCurrencyPackUIScript>() : nullptr;
        if (!ui) return;
        entry->SetName("Pack_" + item.Name);
        ui->PackName = item.Name;
        if (auto* t = ui->PriceObject.Get())
            t->SetText(market->localizedPriceString.empty() ? FallbackPriceText(market->Price)
                                                            : market->localizedPriceString);
        if (auto* t = ui->AmountObject.Get()) t->SetText(amount);
        if (auto* t = ui->CaptionObject.Get()) t->SetText(ArabicCount::NounFor(pack ? pack->Amount : 0, ArabicCount::Dinar));
        // The pointer is null for a pack without an icon of its own, which leaves the template's
        // icon as it is. For gold4 the Shine child is hidden and the clip player is enabled before
        // it plays; either part may be absent.
        if (engine::GameObject* icon = PutIcon(ui->IconObject.Get(), PackIcon(item.Name)); icon && item.Name == "gold4") {
            if (auto* shine = icon->FindChild("Shine")) shine->SetActive(false);
            if (auto* player = icon->GetComponentInChildren<engine::ui::ClipPlayer>(true)) {
                player->SetEnabled(true);
                player->Play();
            }
        }
        Place(*entry);
        return;
    }
    if (Tovaro::Store::ItemVirtualPrice* virtualPrice = item.GetVitualCurrencyItemPrice()) {
        engine::GameObject* entry = NewEntry(VirtualCurrencyPack);
        auto* ui = entry ? entry->GetComponent<VirtualCurrencyPackUIScript>() : nullptr;
        if (!ui) return;
        entry->SetName("Pack_" + item.Name);
        ui->PackName = item.Name;
        if (auto* t = ui->PriceObject.Get()) t->SetText(std::to_string(virtualPrice->Price()));
        if (auto* t = ui->AmountObject.Get()) t->SetText(amount);
        if (auto* t = ui->CaptionObject.Get()) t->SetText("x");
        // The noun follows the price here, since the gold is what the player pays; in the branch
        // above it follows the amount, since the gold is what the player gets.
        if (auto* t = ui->OtherCaptionObject.Get())
            t->SetText(ArabicCount::NounFor(virtualPrice->Price(), ArabicCount::Dinar));
        Place(*entry);
        return;
    }
    Log::Error("Market: the pack \"{}\" has no price and cannot be listed", item.Name);
}

// Returns the entry's script so that the caller can attach the action to its button; null means
// there is nothing to attach to.
MarketActionPackUIScript* MarketManager::AddActionEntry(std::string_view name, std::string_view actionIcon, int golds) {
    engine::GameObject* entry = NewEntry(MarketActionPackUI);
    auto* ui = entry ? entry->GetComponent<MarketActionPackUIScript>() : nullptr;
    if (!ui) return nullptr;
    entry->SetName(std::string(name));
    if (auto* t = ui->AmountObject.Get()) t->SetText(std::to_string(golds));
    if (auto* t = ui->CaptionObject.Get()) t->SetText(ArabicCount::NounFor(golds, ArabicCount::Dinar));
    PutIcon(ui->ActionIconObject.Get(), actionIcon);
    Place(*entry);
    return ui;
}

engine::Task<> MarketManager::AddVideoButtonOnReady() {
    while (!AdsManager::IsRewardedAdReady()) co_await engine::Wait(1);
    // Reached once a video is ready, which is checked at one-second steps. The action component
    // goes on the entry's own object, so the click listener is tied to that entry.
    if (auto* ui = AddActionEntry("VideoPack", VideoIcon, GameSettings::Get().VideoRewardGolds))
        if (auto* button = ui->Button.Get()) ui->Owner().AddComponent<MarketActionPackVideo>().OnClick(*button);
}

void MarketManager::AddFacebookInviteButton() {
    if (auto* ui = AddActionEntry("FacebookPack", FacebookIcon, GameSettings::Get().InvitationGolds))
        if (auto* button = ui->Button.Get()) ui->Owner().AddComponent<MarketActionPackFacebook>().OnClick(*button);
}
