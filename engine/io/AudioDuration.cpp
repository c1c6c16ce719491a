#include "engine/io/AudioDuration.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

uint32_t le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// RIFF/WAVE: the data chunk's size over the byte rate of the fmt chunk.
double wavDuration(std::FILE* file) {
    unsigned char header[12];
    if (std::fread(header, 1, 12, file) != 12 || std::memcmp(header, "RIFF", 4) != 0 ||
        std::memcmp(header + 8, "WAVE", 4) != 0)
        return -1;
    uint32_t byteRate = 0;
    for (int chunks = 0; chunks < 64; ++chunks) {
        unsigned char chunk[8];
        if (std::fread(chunk, 1, 8, file) != 8) return -1;
        uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char format[16];
            if (size < 16 || std::fread(format, 1, 16, file) != 16) return -1;
            (void)le16(format); // format tag: PCM or float, the rate math is the same
            byteRate = le32(format + 8);
            if (std::fseek(file, long(size - 16 + (size & 1)), SEEK_CUR) != 0) return -1;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            return byteRate > 0 ? double(size) / byteRate : -1;
        } else if (std::fseek(file, long(size + (size & 1)), SEEK_CUR) != 0) {
            return -1;
        }
    }
    return -1;
}

uint64_t le64(const unsigned char* p) {
    return uint64_t(le32(p)) | (uint64_t(le32(p + 4)) << 32);
}

// Ogg Vorbis: the granule position (the sample count) of the stream's last page over the rate of
// its identification header. Pages are walked by their headers alone, and the walk stops at the
// first bytes that are not a page, so padding after the stream is never read.
double oggDuration(std::FILE* file) {
    constexpr size_t PAGE_HEADER = 27;
    unsigned char header[PAGE_HEADER + 255];
    uint32_t serial = 0;
    uint32_t rate = 0;
    int64_t lastGranule = -1;
    for (long page = 0;; ++page) {
        if (std::fread(header, 1, PAGE_HEADER, file) != PAGE_HEADER || std::memcmp(header, "OggS", 4) != 0 ||
            header[4] != 0)
            break;
        const unsigned segments = header[26];
        if (std::fread(header + PAGE_HEADER, 1, segments, file) != segments) break;
        long body = 0;
        for (unsigned i = 0; i < segments; ++i)
            body += header[PAGE_HEADER + i];
        const uint32_t pageSerial = le32(header + 14);
        if (page == 0) {
            // The identification packet: type 1, "vorbis", version, channels, rate.
            unsigned char id[16];
            if (body < 16 || std::fread(id, 1, 16, file) != 16 || id[0] != 1 ||
                std::memcmp(id + 1, "vorbis", 6) != 0)
                return -1;
            serial = pageSerial;
            rate = le32(id + 12);
            body -= 16;
        }
        // -1 marks a page on which no packet ends.
        const uint64_t granule = le64(header + 6);
        if (pageSerial == serial && granule != UINT64_MAX && granule <= uint64_t(INT64_MAX))
            lastGranule = static_cast<int64_t>(granule);
        if (std::fseek(file, body, SEEK_CUR) != 0) break;
        if (pageSerial == serial && (header[5] & 0x04)) break; // end of the stream
    }
    if (rate == 0 || lastGranule < 0) return -1;
    return double(lastGranule) / rate;
}

} // namespace

double audioFileDuration(const std::string& fullPath) {
    std::FILE* file = std::fopen(fullPath.c_str(), "rb");
    if (!file) return -1;
    unsigned char magic[4] = {};
    size_t got = std::fread(magic, 1, 4, file);
    double seconds = -1;
    if (got == 4 && std::memcmp(magic, "RIFF", 4) == 0) {
        std::rewind(file);
        seconds = wavDuration(file);
    } else if (got == 4 && std::memcmp(magic, "OggS", 4) == 0) {
        std::rewind(file);
        seconds = oggDuration(file);
    }
    std::fclose(file);
    return seconds;
}

} // namespace engine
