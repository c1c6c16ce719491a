/*
 * Maps ad types, states and events to constant strings, with a fallback for values outside the
 * enums, so the result is never null.
 */
#include "kvlib/ads/kvAdTypes.h"

const char* AdTypeStr(int32_t type) {
    switch (type) {
    case KVAD_INTERSTITIAL: return "interstitial";
    case KVAD_REWARDED: return "rewarded";
    case KVAD_BANNER: return "banner";
    default: return "??";
    }
}

const char* AdStateStr(int32_t state) {
    // Indexed by the state, so the order must follow kvAdState: 5 gives LOADING_AD.
    static const char* const NAMES[] = {"DISABLED",    "FAILURE",    "TO_INITIALIZE", "INITIALIZING", "INITIALIZED",
                                        "LOADING_AD", "LOADED_AD", "LAUNCHED_AD",   "SHOWING_AD",   "SHOWED_AD"};
    return state >= 0 && state <= KVAD_SHOWED_AD ? NAMES[state] : "(unknown)";
}

const char* EventStr(int32_t event) {
    switch (event) {
    case KVADS_EVENT_CLOSED_AD: return "closed_ad";
    case KVADS_EVENT_REWARD: return "reward";
    default: return "??";
    }
}
