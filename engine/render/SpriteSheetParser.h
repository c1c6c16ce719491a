#pragma once

#include "engine/core/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// One frame of a sheet as written in its property list (see engine/render/README.md).
struct SheetFrame {
    std::string name;
    Rect frame;           // texels: origin top-left, y down; size of the frame as shown
    Vec2 offset;          // trimmed centre minus untrimmed centre, y up
    bool rotated = false; // stored a quarter turn clockwise
    Rect sourceColorRect; // trimmed rectangle inside the untrimmed picture, top-left origin
    Size sourceSize;      // untrimmed size
};

struct SheetData {
    std::vector<SheetFrame> frames; // in file order
    int format = 0;
    std::string textureFileName;
    Size textureSize;
};

// Reads sheet property lists. Frames with a missing or malformed "frame" are skipped with a log
// line; missing optional keys take defaults (offset 0, not rotated, source size = frame size).
// Fails (out unchanged) when the XML is malformed or has no "frames" dictionary.
class SpriteSheetParser {
  public:
    static bool parse(const uint8_t* data, size_t size, SheetData& out);
    static bool parse(const std::string& text, SheetData& out) {
        return parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out);
    }

    // "{{x,y},{w,h}}" and "{x,y}" (spaces allowed); false on anything else.
    static bool parseRect(const std::string& text, Rect& out);
    static bool parseVec(const std::string& text, Vec2& out);
};

} // namespace engine
