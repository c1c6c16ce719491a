// JSON record texts: tolerant reading into every field kind, and stable writing afterwards.
#include "fuzz/FuzzRecord.h"

#include "kvlib/save/kvSerializer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    FuzzRecord record;
    kvSerializer::Unserialize(text, record);
    // Whatever was read, what is written reads back to the same record.
    std::string written = kvSerializer::Serialize(record);
    FuzzRecord reread;
    kvSerializer::Unserialize(written, reread);
    if (kvSerializer::Serialize(reread) != written) {
        std::abort();
    }
    return 0;
}
