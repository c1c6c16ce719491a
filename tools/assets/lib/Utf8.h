#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

// Strict decoding: false on a malformed or overlong sequence (offset of the bad byte in *badOffset).
bool DecodeUtf8(const std::string& text, std::vector<uint32_t>* codePoints, size_t* badOffset = nullptr);
std::string EncodeUtf8(uint32_t codePoint);
// "U+00E9" style, for messages.
std::string CodePointName(uint32_t codePoint);

} // namespace assets
