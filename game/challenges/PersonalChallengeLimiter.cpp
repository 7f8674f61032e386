#include "game/challenges/PersonalChallengeLimiter.h"

#include <algorithm>

#include "game/shell/GameManagerScript.h"
#include "game/shell/GameSettings.h"
#include "platform/Log.h"

Tovaro::Storage::ListStorageItem<int32_t>& PersonalChallengeLimiter::StorageItem() {
    static Tovaro::Storage::ListStorageItem<int32_t> item("personal_limit");
    return item;
}

int PersonalChallengeLimiter::GetRemainingFreeMatches() {
    const int64_t now = GameManagerScript::GetTimeStamp();
    const auto& starts = StorageItem().Get();
    const auto used = std::count_if(starts.begin(), starts.end(),
                                    [now](int32_t t) { return now - static_cast<int64_t>(t) < WindowSeconds; });
    // The backend may lower the limit below the number of recent starts.
    return std::max(0, GameSettings::Get().PersonalChallengeFreeMatchesLimit - static_cast<int>(used));
}

void PersonalChallengeLimiter::StartedFreeMatch() {
    platform::Log::Info("StartedFreeMatch");
    auto& item = StorageItem();
    item.Add(GameManagerScript::GetTimeStamp());
    // Oldest first out. A limit the backend lowered since the last start can leave more
    // than one surplus entry; all of them go, so the list never outgrows the limit.
    const auto limit = static_cast<std::size_t>(std::max(0, GameSettings::Get().PersonalChallengeFreeMatchesLimit));
    while (item.Count() > limit) item.RemoveAt(0);
    item.Save();
}
