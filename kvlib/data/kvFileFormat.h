#pragma once

#include <cstdint>

// How a file's bytes are stored.
enum kvFileFormat : int32_t {
    KVFILE_PLAIN = 0,     // the bytes are the content
    KVFILE_SCRAMBLED = 1, // every byte XORed with a position-dependent key byte
    KVFILE_PACKED = 2,    // ".kvz": scrambled, and the unscrambled bytes are a zlib stream
};
