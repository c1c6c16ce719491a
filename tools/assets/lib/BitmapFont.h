#pragma once

#include "tools/assets/lib/Image.h"
#include "tools/assets/lib/PixelArt.h"

#include <cstdint>
#include <map>
#include <string>

namespace assets {

struct Glyph {
    Image bitmap; // rows without ink trimmed off; empty for blank glyphs
    int xoffset = 0;
    int yoffset = 0; // from the top of the line
    int advance = 0;
    int pageX = 0, pageY = 0;
    int line = 0; // source line
};

// A pixel font authored as text: a "font NAME lineHeight=.. base=.. cell=.. spacing=.." header block and
// one "glyph CHAR" block per character, CHAR being the character itself or U+XXXX. Every glyph is drawn in
// a cell of exactly `cell` rows whose top row is the top of the line.
class BitmapFont {
  public:
    bool Load(const PixelDoc& doc, std::string* error);
    bool BuildPage(int pageWidth, std::string* error);

    const std::map<uint32_t, Glyph>& Glyphs() const { return _glyphs; }
    const Glyph* Find(uint32_t cp) const;
    int LineHeight() const { return _lineHeight; }
    int Base() const { return _base; }
    const Image& Page() const { return _page; }
    // The BMFont text descriptor naming the page file given.
    std::string Descriptor(const std::string& pageFile) const;

  private:
    std::string _face;
    int _size = 0, _lineHeight = 0, _base = 0, _cell = 0, _spacing = 1;
    std::map<uint32_t, Glyph> _glyphs;
    Image _page;
};

// Parses "A", "é" or "U+00E9" into one code point.
bool ParseGlyphName(const std::string& name, uint32_t* cp);

} // namespace assets
