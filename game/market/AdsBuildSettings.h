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
