#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace assets {

// Readers of the built data files, as the game sees them. Each returns false with a message on error.

struct PlistFrame {
    int x = 0, y = 0, w = 0, h = 0;
    bool rotated = false;
};

struct PlistSheet {
    std::map<std::string, PlistFrame> frames;
    std::string textureFileName;
    int width = 0, height = 0;
};

bool ReadPlistSheet(const std::string& path, PlistSheet* sheet, std::string* error);

struct FntChar {
    int width = 0, height = 0, advance = 0;
};

struct FntFont {
    int lineHeight = 0, base = 0, scaleW = 0, scaleH = 0;
    std::string pageFile;
    std::map<uint32_t, FntChar> chars;
};

bool ReadFnt(const std::string& path, FntFont* font, std::string* error);

struct OggInfo {
    int channels = 0;
    long rate = 0;
    double seconds = 0;
    float peak = 0;
    float rms = 0;
};

bool ProbeOgg(const std::string& path, OggInfo* info, std::string* error);

} // namespace assets
