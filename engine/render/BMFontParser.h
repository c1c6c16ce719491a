#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// One glyph of a bitmap font: its rectangle on the page (y downwards), where it sits relative to the
// pen (x offset right, y offset down from the line's top) and how far the pen moves.
struct BMFontGlyph {
    char32_t id = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int xOffset = 0, yOffset = 0, xAdvance = 0;
    int page = 0;
};

struct BMFontData {
    int lineHeight = 0;
    int base = 0;
    int scaleW = 0, scaleH = 0;
    int pages = 0;
    std::vector<std::string> pageFiles; // by page id
    std::unordered_map<char32_t, BMFontGlyph> glyphs;
    std::unordered_map<uint64_t, int> kernings; // key: first << 32 | second

    int kerning(char32_t first, char32_t second) const;
};

// Reads the text form of the usual bitmap-font description: lines "info", "common lineHeight base
// scaleW scaleH pages", "page id file", "chars count", "char id x y width height xoffset yoffset
// xadvance page chnl", optional "kernings count" and "kerning first second amount".
// Tolerant: unknown lines and keys are skipped, a malformed "char" or "kerning" line is skipped with
// a log line, declared counts are never trusted. Fails (out unchanged) only without a usable
// "common" line (line height of at least 1).
class BMFontParser {
  public:
    static bool parse(std::string_view text, BMFontData& out);
};

} // namespace engine
