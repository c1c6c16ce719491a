/*
 * Hands a back end's load and save results to the current kvCloudSave; without one they are
 * dropped.
 */
#include "kvlib/online/kvCloudSaveInterface.h"

#include "kvlib/online/kvCloudSave.h"

void kvCloudSaveInterface::LoadingCompleted(const std::vector<Block>& blocks, bool success) {
    if (kvCloudSave* service = kvCloudSave::Get()) service->LoadingCompleted(blocks, success);
}

void kvCloudSaveInterface::SavingCompleted(bool success) {
    if (kvCloudSave* service = kvCloudSave::Get()) service->SavingCompleted(success);
}
