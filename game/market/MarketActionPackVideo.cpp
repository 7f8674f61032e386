/*
 * Ties an entry's button to a rewarded video requested under RewardCause.
 */
#include "game/market/MarketActionPackVideo.h"

#include "game/market/AdsManager.h"

void MarketActionPackVideo::OnClick(engine::ui::Button& button) {
    button.OnClick.Add([] { AdsManager::ShowRewardedAd(RewardCause); }, *this);
}
