#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Largest output a caller gets when it names no cap of its own.
inline constexpr size_t INFLATE_DEFAULT_MAX_OUTPUT = 64u << 20;

// Inflates one compressed stream with a zlib or a gzip header (detected from the first bytes).
// True only when the whole input is one complete, valid stream whose output fits in maxOutput bytes;
// then `out` holds exactly the inflated bytes (possibly none). On any failure (truncated, corrupt,
// trailing bytes, over the cap) `out` is left as it was.
bool inflateBytes(const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                  size_t maxOutput = INFLATE_DEFAULT_MAX_OUTPUT);
inline bool inflateBytes(const std::vector<uint8_t>& data, std::vector<uint8_t>& out,
                         size_t maxOutput = INFLATE_DEFAULT_MAX_OUTPUT) {
    return inflateBytes(data.data(), data.size(), out, maxOutput);
}

enum class DeflateContainer { ZLIB, GZIP };

// Compresses into a zlib (default) or gzip container; level 0..9, -1 for zlib's default.
// Used by the data tools and by tests. False (out unchanged) only on a bad level or no memory.
bool deflateBytes(const uint8_t* data, size_t size, std::vector<uint8_t>& out, int level = 9,
                  DeflateContainer container = DeflateContainer::ZLIB);
inline bool deflateBytes(const std::vector<uint8_t>& data, std::vector<uint8_t>& out, int level = 9,
                         DeflateContainer container = DeflateContainer::ZLIB) {
    return deflateBytes(data.data(), data.size(), out, level, container);
}

} // namespace engine
