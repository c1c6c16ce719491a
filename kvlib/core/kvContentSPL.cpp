#include "kvlib/core/kvContentSPL.h"

#include "kvlib/data/kvSPLDataList.h"

kvContentSPL::kvContentSPL(std::string prefix, bool keep) : kvContent(std::move(prefix), keep, 0) {}

void kvContentSPL::Load() {
    _SetElapsed(0);
    kvSPLDataList::Load(GetName());
    _SetState(LOADED);
}

// The tracks stay in the list: actions made from them may still be running.
void kvContentSPL::Unload() {
    _SetState(UNLOADED);
}
