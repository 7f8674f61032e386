#pragma once
// The daily allowance of free personal matches: a rolling 24-hour window over the start
// times of the free matches, kept in the list "personal_limit" (oldest first).
#include <cstdint>

#include "modules/storage/ListStorageItem.h"

class PersonalChallengeLimiter {
public:
    PersonalChallengeLimiter() = delete;

    // A free match counts against the allowance for 24 hours after its start: while
    // now - start is below this. Exactly 24 hours later it is free again.
    static constexpr int32_t WindowSeconds = 86400;

    // Made on first use, so it never depends on the order of static construction.
    static Tovaro::Storage::ListStorageItem<int32_t>& StorageItem();

    static int GetRemainingFreeMatches();
    static bool CanPlayPersonalChallenge() { return GetRemainingFreeMatches() != 0; }
    static void StartedFreeMatch();
};
