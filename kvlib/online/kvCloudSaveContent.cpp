/*
 * Decides again at the start of loading and at each loading update whether the loading screen is
 * still held for the cloud copy.
 */
#include "kvlib/online/kvCloudSaveContent.h"

#include "kvlib/core/kvGame.h"
#include "kvlib/online/kvCloudSave.h"

kvCloudSaveContent::kvCloudSaveContent() : kvContent("CloudSave", true, 0) {}

void kvCloudSaveContent::Load() {
    kvContent::Load();
    _Decide();
}

void kvCloudSaveContent::LoadUpdate(float dt) {
    kvContent::LoadUpdate(dt);
    _Decide();
}

void kvCloudSaveContent::_Decide() {
    kvCloudSave* service = kvCloudSave::Get();
    kvCloudSaveInterface* interface = service ? service->GetInterface() : nullptr;
    // Outside an instant app, or without a service or interface, this is false and the content
    // counts as loaded at once.
    bool wait = kvGame::_googleplay_instant && interface &&
                (service->IsLoadPending() || interface->IsLoading()) && !interface->IsDisconnected() &&
                GetElapsed() <= MAX_WAIT;
    _SetState(wait ? LOADING : LOADED);
}
