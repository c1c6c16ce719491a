// Packed ".kvz" data files: unscramble, then inflate with a size cap.
#include "kvlib/data/kvGenerics.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    if (kvGenerics::DecodeKV(bytes, KVFILE_PACKED)) {
        if (bytes.empty() || bytes.size() > kvGenerics::MAX_INFLATED_SIZE) {
            std::abort();
        }
        // Packing what was read and reading it again gives the same content.
        std::vector<uint8_t> again = bytes;
        if (!kvGenerics::EncodeKV(again, KVFILE_PACKED) || !kvGenerics::DecodeKV(again, KVFILE_PACKED) ||
            again != bytes) {
            std::abort();
        }
    }
    std::vector<uint8_t> scrambled(data, data + size);
    kvGenerics::DecodeKV(scrambled, KVFILE_SCRAMBLED);
    kvGenerics::DecodeKV(scrambled, KVFILE_SCRAMBLED);
    if (scrambled != std::vector<uint8_t>(data, data + size)) {
        std::abort();
    }
    return 0;
}
