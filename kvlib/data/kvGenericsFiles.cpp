/*
 * Moves whole files between storage and memory, undoing or applying the storage format on the way.
 * Loading decodes into a local buffer and hands it over only on success; saving encodes a copy, so
 * the caller's bytes stay as they were. The text overloads convert and delegate to the byte
 * overloads.
 */
#include "kvlib/data/kvGenerics.h"

#include "kvlib/data/kvScramblerKeys.h"

#include "engine/core/Inflate.h"
#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

namespace {

// The key byte depends only on the index, so running the same pass twice restores the data.
void Scramble(std::vector<uint8_t>& data) {
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] ^= static_cast<uint8_t>((i + kvScramblerKeys::FILE_KEY) & 0xFF);
    }
}

} // namespace

bool kvGenerics::DecodeKV(std::vector<uint8_t>& data, kvFileFormat format) {
    if (format == KVFILE_PLAIN) {
        return true;
    }
    if (format != KVFILE_PACKED) {
        Scramble(data);
        return true;
    }
    // Works on a copy because inflating can fail, and the caller must then still hold the packed
    // bytes.
    std::vector<uint8_t> stream = data;
    Scramble(stream);
    std::vector<uint8_t> inflated;
    if (!engine::inflateBytes(stream, inflated, MAX_INFLATED_SIZE) || inflated.empty()) {
        return false;
    }
    data = std::move(inflated);
    return true;
}

bool kvGenerics::EncodeKV(std::vector<uint8_t>& data, kvFileFormat format) {
    if (format == KVFILE_PLAIN) {
        return true;
    }
    // Deflating must come before scrambling, since DecodeKV unscrambles first and inflates second.
    if (format == KVFILE_PACKED) {
        std::vector<uint8_t> deflated;
        if (!engine::deflateBytes(data, deflated, 9)) {
            return false;
        }
        data = std::move(deflated);
    }
    Scramble(data);
    return true;
}

bool kvGenerics::LoadFile(const std::string& path, std::vector<uint8_t>& out, kvFileFormat format,
                          int64_t maxSize) {
    std::vector<uint8_t> data = engine::FileUtils::getInstance()->getDataFromFile(path, maxSize);
    // Empty data is a failure, so a zero-byte file never loads as empty content.
    if (data.empty() || !DecodeKV(data, format)) {
        return false;
    }
    out = std::move(data);
    return true;
}

bool kvGenerics::LoadFile(const std::string& path, std::string& out, kvFileFormat format, int64_t maxSize) {
    std::vector<uint8_t> data;
    if (!LoadFile(path, data, format, maxSize)) {
        return false;
    }
    out.assign(data.begin(), data.end());
    return true;
}

bool kvGenerics::SaveFile(const std::string& path, const std::vector<uint8_t>& bytes, kvFileFormat format) {
    if (format == KVFILE_PACKED) {
        engine::log("KVZ Not supported for writing");
        return false;
    }
    std::vector<uint8_t> encoded = bytes;
    // The result needs no check: only the packed format can fail to encode, and it was turned away
    // above.
    EncodeKV(encoded, format);
    return engine::FileUtils::getInstance()->writeDataDurably(encoded, path);
}

bool kvGenerics::SaveFile(const std::string& path, const std::string& text, kvFileFormat format) {
    return SaveFile(path, std::vector<uint8_t>(text.begin(), text.end()), format);
}
