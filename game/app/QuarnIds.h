#pragma once

// Identifiers the store build fills in. The repository holds placeholders of the right form only:
// the AdMob application id ("ca-app-pub-<16 digits>~<10 digits>") and ad unit ids
// ("ca-app-pub-<16 digits>/<10 digits>"), and the GameAnalytics keys (32 and 40 hexadecimal
// digits; QUARN_GA_GAME_KEY and QUARN_GA_SECRET_KEY replace them at run time).
namespace QuarnIds {
inline constexpr const char* ADMOB_APP_ID = "ca-app-pub-0000000000000000~0000000000";
inline constexpr const char* ADMOB_INTERSTITIAL_ID = "ca-app-pub-0000000000000000/0000000001";
// No rewarded unit is created: a placeholder of its form.
inline constexpr const char* ADMOB_REWARDED_ID = "ca-app-pub-0000000000000000/0000000002";
inline constexpr const char* GAMEANALYTICS_GAME_KEY = "00000000000000000000000000000000";
inline constexpr const char* GAMEANALYTICS_SECRET_KEY = "0000000000000000000000000000000000000000";
} // namespace QuarnIds
