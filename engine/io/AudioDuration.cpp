#include "engine/io/AudioDuration.h"

#include <vorbis/vorbisfile.h>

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

double oggDuration(const std::string& fullPath) {
    OggVorbis_File vorbis;
    if (ov_fopen(fullPath.c_str(), &vorbis) != 0) return -1;
    double seconds = ov_time_total(&vorbis, -1);
    ov_clear(&vorbis);
    return seconds >= 0 ? seconds : -1;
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
    }
    std::fclose(file);
    if (got == 4 && std::memcmp(magic, "OggS", 4) == 0) seconds = oggDuration(fullPath);
    return seconds;
}

} // namespace engine
