// Save blocks as they come from a save file or the cloud: integrity check, then the record.
#include "fuzz/FuzzRecord.h"

#include "kvlib/data/kvGenerics.h"
#include "kvlib/save/kvSave.h"
#include "kvlib/save/kvSaveRWWrapperVector.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void LoadBlock(std::vector<uint8_t> block) {
    kvSaveRWWrapperVector store(block);
    FuzzRecord record;
    kvSave::Load(store, record);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> raw(data, data + size);
    // As received (mostly rejected by the check), as read from a scrambled file, and with a
    // matching integrity value so that every input reaches the record reader.
    LoadBlock(raw);
    std::vector<uint8_t> unscrambled = raw;
    kvGenerics::DecodeKV(unscrambled, KVFILE_SCRAMBLED);
    LoadBlock(unscrambled);
    std::vector<uint8_t> valid = kvSave::MakeBlock(std::string(raw.begin(), raw.end()));
    if (!kvSave::_CheckIntegrity(valid, nullptr)) {
        std::abort();
    }
    LoadBlock(valid);
    return 0;
}
