/*
 * Fills the two function slots of SaveServices with lambdas that look up kvCloudSave on every
 * call, so the service may come or go after Connect. Without it a save is not forwarded, and a
 * load returns without calling onLoaded.
 */
#include "game/online/CloudSaveLink.h"

#include "game/progress/SaveData.h"
#include "game/progress/SaveServices.h"

#include "kvlib/online/kvCloudSave.h"

void CloudSaveLink::Connect() {
    SaveServices::SaveToCloud = [](const SaveServices::Block& block, float playTime) {
        if (kvCloudSave* cloud = kvCloudSave::Get()) cloud->SaveToCloud(block, playTime);
    };
    SaveServices::LoadFromCloud = [](SaveServices::CloudLoaded onLoaded) {
        kvCloudSave* cloud = kvCloudSave::Get();
        if (!cloud) return;
        cloud->LoadFromCloud([onLoaded](const std::vector<kvCloudSave::Block>& blocks, bool success) {
            // The comparison replaces the main record only with a copy of strictly more play time.
            float before = SaveData::Main ? SaveData::Main->PlayTime : 0;
            // Runs between the two readings of PlayTime: a change, say from 120 to 300, is how an
            // adopted copy is recognised.
            if (onLoaded) onLoaded(blocks, success);
            bool adopted = SaveData::Main && SaveData::Main->PlayTime != before;
            if (adopted && kvCloudSave::Get()) kvCloudSave::Get()->DiscardHeldUpload();
        });
    };
}

void CloudSaveLink::Disconnect() {
    SaveServices::SaveToCloud = nullptr;
    SaveServices::LoadFromCloud = nullptr;
}
