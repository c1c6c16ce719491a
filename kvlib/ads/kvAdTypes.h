/*
 * Defines the numbers by which ad units tell their kind, progress and events.
 */
#pragma once

#include <cstdint>

enum kvAdType : int32_t { KVAD_INTERSTITIAL = 0, KVAD_REWARDED = 1, KVAD_BANNER = 2 };

// The values index the name table in AdStateStr, with KVAD_SHOWED_AD as the upper bound, so a new
// state needs a name at the same position.
enum kvAdState : int32_t {
    KVAD_DISABLED = 0,
    KVAD_FAILURE = 1,
    KVAD_TO_INITIALIZE = 2,
    KVAD_INITIALIZING = 3,
    KVAD_INITIALIZED = 4,
    KVAD_LOADING_AD = 5,
    KVAD_LOADED_AD = 6,
    KVAD_LAUNCHED_AD = 7,
    KVAD_SHOWING_AD = 8,
    KVAD_SHOWED_AD = 9,
};

enum kvAdsEvent : int32_t { KVADS_EVENT_CLOSED_AD = 0, KVADS_EVENT_REWARD = 1 };

// Names used in logs and analytics.
const char* AdTypeStr(int32_t type);
const char* AdStateStr(int32_t state);
const char* EventStr(int32_t event);
