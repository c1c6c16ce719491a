#pragma once

#include "tools/assets/lib/Image.h"

#include <map>
#include <string>
#include <vector>

namespace assets {

// Legend of a pixel-art file: one character per colour.
class Palette {
  public:
    void Set(char symbol, Rgba colour) { _colours[symbol] = colour; }
    bool Find(char symbol, Rgba* colour) const;
    bool Has(char symbol) const { return _colours.count(symbol) != 0; }

  private:
    std::map<char, Rgba> _colours;
};

// One block of a pixel-art file: a header line ("frame play.png", "glyph U+00E9 advance=3") and the rows
// of characters under it, turned into pixels through the legend.
struct PixelBlock {
    std::string kind;
    std::string name;
    std::map<std::string, std::string> attributes;
    Image image;
    std::string file;
    int line = 0;

    bool Attribute(const std::string& key, int* value) const;
};

struct PixelDoc {
    std::vector<PixelBlock> blocks;
};

// Text format:
//   ; comment                      (a line whose first character is ';')
//   color C RRGGBB | RRGGBBAA | none   legend entry for character C (file-local, overrides the base)
//   KIND NAME [key=value ...]      starts a block
//   rows                           lines without spaces, each character a legend entry, all rows of a
//                                  block equally wide; a blank line or the next header ends them
// Errors read "file:line: message".
bool ParsePixelArt(const std::string& text, const std::string& file, const Palette& base, PixelDoc* doc,
                   std::string* error);
bool LoadPixelArt(const std::string& path, const Palette& base, PixelDoc* doc, std::string* error);
// A palette file holds only color lines (and comments).
bool LoadPalette(const std::string& path, Palette* palette, std::string* error);

bool ReadTextFile(const std::string& path, std::string* text, std::string* error);
bool WriteTextFile(const std::string& path, const std::string& text, std::string* error);

} // namespace assets
