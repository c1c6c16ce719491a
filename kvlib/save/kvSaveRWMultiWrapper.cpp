/*
 * Passes the same block to each store in turn; those written before a failing one keep the new
 * block, as nothing is rolled back.
 */
#include "kvlib/save/kvSaveRWMultiWrapper.h"

#include "engine/core/Log.h"

bool kvSaveRWMultiWrapper::Save(const std::vector<uint8_t>& bytes) {
    for (kvSaveRWWrapper* store : _stores) {
        // A null entry fails the save, whereas SetBlockCheck skips it.
        if (!store || !store->Save(bytes)) {
            return false;
        }
    }
    return true;
}

bool kvSaveRWMultiWrapper::Load(std::vector<uint8_t>&) {
    engine::log("only write is supported");
    return false;
}

void kvSaveRWMultiWrapper::SetBlockCheck(BlockCheck check) {
    for (kvSaveRWWrapper* store : _stores) {
        if (store) store->SetBlockCheck(check);
    }
}
