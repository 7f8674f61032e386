#pragma once
// The ad services' identifiers of this build. They are settings of the build: a release
// passes its own with -DQILAA_ADS_APP_KEY=... and friends; the defaults are the sandbox's.
// None of them is ever written to the log.
#ifndef QILAA_ADS_APP_KEY
#define QILAA_ADS_APP_KEY "5a1e0c2b"
#endif
#ifndef QILAA_ADMOB_ANDROID_UNIT
#define QILAA_ADMOB_ANDROID_UNIT "sandbox/android/interstitial"
#endif
#ifndef QILAA_ADMOB_IOS_UNIT
#define QILAA_ADMOB_IOS_UNIT "sandbox/ios/interstitial"
#endif

#include <string_view>

// The --ads option: "fill" (ads load and play), "none" (the service never has an ad) or
// "fail" (ads load but fail to play) installs a fresh sandbox ad service answering that
// way. Call it before AdsManager::Init. Anything else is refused with an error in the
// log, leaves the service as it is and returns false.
bool ConfigureSandboxAds(std::string_view mode);
