/*
 * Empties the hooks, so that callers which test them skip those services.
 */
#include "game/progress/SaveServices.h"

void SaveServices::Clear() {
    SaveToCloud = nullptr;
    LoadFromCloud = nullptr;
    StartConfig = nullptr;
    SetUserProperty = nullptr;
    MuteAds = nullptr;
    SaveFailed = nullptr;
}
