/*
 * Copies a levels file's bytes into text, unpacking them first for a packed path; a failed
 * unpacking leaves text untouched.
 */
#include "tools/levels/LevelsFile.h"

#include "kvlib/data/kvGenerics.h"

namespace levels {

bool LevelsFileText(const std::string& path, std::vector<uint8_t> bytes, std::string& text) {
    if (path.ends_with(".kvz") && !kvGenerics::DecodeKV(bytes, KVFILE_PACKED)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

} // namespace levels
