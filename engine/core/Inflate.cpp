#include "engine/core/Inflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace engine {

namespace {
// zlib counts in uInt; feed huge buffers in slices it can take.
constexpr size_t SLICE = UINT_MAX / 2;
constexpr size_t CHUNK = 64 * 1024;
} // namespace

bool inflateBytes(const uint8_t* data, size_t size, std::vector<uint8_t>& out, size_t maxOutput) {
    if (data == nullptr || size == 0) return false;
    z_stream stream{};
    // 15 + 32: full window, and detect a zlib or a gzip header by itself.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) return false;

    std::vector<uint8_t> result;
    size_t consumed = 0;
    int status = Z_OK;
    uint8_t chunk[CHUNK];
    bool ok = true;
    while (status != Z_STREAM_END) {
        if (stream.avail_in == 0) {
            if (consumed == size) {
                ok = false; // input ended before the stream did
                break;
            }
            size_t slice = std::min(SLICE, size - consumed);
            stream.next_in = const_cast<Bytef*>(data + consumed);
            stream.avail_in = static_cast<uInt>(slice);
            consumed += slice;
        }
        stream.next_out = chunk;
        stream.avail_out = CHUNK;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            ok = false; // corrupt data, bad header, bad checksum or no memory
            break;
        }
        size_t produced = CHUNK - stream.avail_out;
        if (produced > maxOutput - result.size()) {
            ok = false;
            break;
        }
        result.insert(result.end(), chunk, chunk + produced);
        if (status == Z_BUF_ERROR && produced == 0 && stream.avail_in != 0) {
            ok = false; // no progress possible
            break;
        }
    }
    // Bytes after the end of the stream mean the input is not what we think it is.
    if (ok && (stream.avail_in != 0 || consumed != size)) ok = false;
    inflateEnd(&stream);
    if (!ok) return false;
    out.swap(result);
    return true;
}

bool deflateBytes(const uint8_t* data, size_t size, std::vector<uint8_t>& out, int level,
                  DeflateContainer container) {
    if (level < -1 || level > 9) return false;
    if (data == nullptr && size != 0) return false;
    z_stream stream{};
    int windowBits = container == DeflateContainer::GZIP ? 15 + 16 : 15;
    if (deflateInit2(&stream, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;

    std::vector<uint8_t> result;
    size_t consumed = 0;
    uint8_t chunk[CHUNK];
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (stream.avail_in == 0 && consumed < size) {
            size_t slice = std::min(SLICE, size - consumed);
            stream.next_in = const_cast<Bytef*>(data + consumed);
            stream.avail_in = static_cast<uInt>(slice);
            consumed += slice;
        }
        int flush = consumed == size ? Z_FINISH : Z_NO_FLUSH;
        stream.next_out = chunk;
        stream.avail_out = CHUNK;
        status = deflate(&stream, flush);
        if (status == Z_STREAM_ERROR) {
            deflateEnd(&stream);
            return false;
        }
        result.insert(result.end(), chunk, chunk + (CHUNK - stream.avail_out));
    }
    deflateEnd(&stream);
    out.swap(result);
    return true;
}

} // namespace engine
