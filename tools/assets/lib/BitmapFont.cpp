/*
 * Builds a bitmap font from parsed text blocks and writes it out as a page image and a text
 * descriptor. Load validates the blocks and fills the glyph map keyed by code point, BuildPage
 * packs the drawn glyphs into one image and records their positions, and Descriptor prints both.
 * They have to run in that order, since each reads what the one before left in the font.
 */
#include "tools/assets/lib/BitmapFont.h"

#include "tools/assets/lib/SheetPacker.h"
#include "tools/assets/lib/Utf8.h"

#include <vector>

namespace assets {

// Tries the U+ form first, so "U+00E9" gives 233. The bare name "U+" is too short for that form,
// falls through to the UTF-8 path and is refused there as two characters.
bool ParseGlyphName(const std::string& name, uint32_t* cp) {
    if (name.size() > 2 && name[0] == 'U' && name[1] == '+') {
        // std::stoul throws when there are no hex digits or the value overflows; both count as a
        // bad name.
        try {
            size_t used = 0;
            unsigned long v = std::stoul(name.substr(2), &used, 16);
            // Comparing used with the length refuses trailing characters, as in "U+41G", where
            // only two of the three are consumed.
            if (used != name.size() - 2 || v == 0 || v > 0x10FFFF) return false;
            *cp = static_cast<uint32_t>(v);
            return true;
        } catch (...) {
            return false;
        }
    }
    std::vector<uint32_t> cps;
    if (!DecodeUtf8(name, &cps) || cps.size() != 1) return false;
    *cp = cps[0];
    return true;
}

// Works in one pass over the blocks, so the font header has to come before the first glyph: the
// cell height and spacing it sets are needed to check and measure glyphs. Blocks of other kinds
// are ignored, and the first error ends the load.
bool BitmapFont::Load(const PixelDoc& doc, std::string* error) {
    bool haveHeader = false;
    for (const PixelBlock& b : doc.blocks) {
        const std::string where = b.file + ":" + std::to_string(b.line) + ": ";
        if (b.kind == "font") {
            _face = b.name;
            if (!b.Attribute("lineHeight", &_lineHeight) || !b.Attribute("base", &_base) ||
                !b.Attribute("cell", &_cell) || _lineHeight <= 0 || _cell < _lineHeight) {
                *error = where + "font header needs lineHeight=, base= and cell= (cell >= lineHeight)";
                return false;
            }
            // Without a size attribute the line height stands in for it.
            if (!b.Attribute("size", &_size)) _size = _lineHeight;
            b.Attribute("spacing", &_spacing);
            haveHeader = true;
            continue;
        }
        if (b.kind != "glyph") continue;
        if (!haveHeader) {
            *error = where + "glyph before the font header";
            return false;
        }
        uint32_t cp = 0;
        if (!ParseGlyphName(b.name, &cp)) {
            *error = where + "'" + b.name + "' is not one character or U+XXXX";
            return false;
        }
        // The stored source line lets the message point at the first definition.
        if (_glyphs.count(cp)) {
            *error =
                where + CodePointName(cp) + " is already defined at line " + std::to_string(_glyphs[cp].line);
            return false;
        }
        Glyph g;
        g.line = b.line;
        int advance = -1;
        // An absent advance and a malformed one are kept apart: the first can be derived from the
        // drawing, the second is an error.
        const bool hasAdvance = b.attributes.count("advance") != 0;
        if (hasAdvance && !b.Attribute("advance", &advance)) {
            *error = where + "advance must be a whole number";
            return false;
        }
        // A glyph without rows, such as a space, has no width to derive an advance from.
        if (b.image.Empty()) {
            if (!hasAdvance) {
                *error = where + "a glyph without rows needs advance=";
                return false;
            }
        } else {
            // The full cell height is required because the row index of the ink serves directly as
            // the offset from the top of the line.
            if (b.image.Height() != _cell) {
                *error = where + "glyph " + b.name + " has " + std::to_string(b.image.Height()) +
                         " rows, the font cell has " + std::to_string(_cell);
                return false;
            }
            // Finds the first and last row with a pixel that is not fully transparent. Ink in rows
            // 3 to 9 gives a crop 7 rows high and a yoffset of 3. Columns are not trimmed, so
            // blank columns at the sides stay in the bitmap and xoffset stays 0.
            int top = -1, bottom = -1;
            for (int y = 0; y < b.image.Height(); ++y)
                for (int x = 0; x < b.image.Width(); ++x)
                    if (b.image.At(x, y).a != 0) {
                        if (top < 0) top = y;
                        bottom = y;
                    }
            // A drawing with no ink keeps an empty bitmap but still gets an advance from its
            // width.
            if (top >= 0) {
                g.bitmap = b.image.Crop(0, top, b.image.Width(), bottom - top + 1);
                g.yoffset = top;
            }
            // A drawing 5 pixels wide with a spacing of 1 advances by 6.
            if (!hasAdvance) advance = b.image.Width() + _spacing;
        }
        g.advance = advance;
        _glyphs[cp] = std::move(g);
    }
    if (!haveHeader) {
        *error = "no 'font' header block";
        return false;
    }
    return true;
}

// Glyphs with an empty bitmap take no room on the page and keep position 0,0. The sizes and ids
// lists run in parallel, and packed.rects is read by the same index to find each glyph's place.
bool BitmapFont::BuildPage(int pageWidth, std::string* error) {
    std::vector<PackedRect> sizes;
    std::vector<uint32_t> ids;
    for (const auto& [cp, g] : _glyphs)
        if (!g.bitmap.Empty()) {
            sizes.push_back({0, 0, g.bitmap.Width(), g.bitmap.Height()});
            ids.push_back(cp);
        }
    if (sizes.empty()) {
        *error = "font has no visible glyph";
        return false;
    }
    PackResult packed = PackRects(sizes, pageWidth, 1);
    _page = Image(packed.width, packed.height);
    for (size_t i = 0; i < ids.size(); ++i) {
        Glyph& g = _glyphs[ids[i]];
        g.pageX = packed.rects[i].x;
        g.pageY = packed.rects[i].y;
        _page.Copy(g.bitmap, g.pageX, g.pageY);
    }
    return true;
}

// The pointer refers to the entry inside the font's own map, so it must not outlive the font.
const Glyph* BitmapFont::Find(uint32_t cp) const {
    auto it = _glyphs.find(cp);
    return it == _glyphs.end() ? nullptr : &it->second;
}

std::string BitmapFont::Descriptor(const std::string& pageFile) const {
    std::string out = "info face=\"" + _face + "\" size=" + std::to_string(_size) +
                      " bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 aa=1 padding=0,0,0,0 "
                      "spacing=1,1\n";
    out += "common lineHeight=" + std::to_string(_lineHeight) + " base=" + std::to_string(_base) +
           " scaleW=" + std::to_string(_page.Width()) + " scaleH=" + std::to_string(_page.Height()) +
           " pages=1 packed=0\n";
    out += "page id=0 file=\"" + pageFile + "\"\n";
    // The count includes blank glyphs, which are written below with zero width and height but
    // their real advance.
    out += "chars count=" + std::to_string(_glyphs.size()) + "\n";
    for (const auto& [cp, g] : _glyphs) {
        out += "char id=" + std::to_string(cp) + " x=" + std::to_string(g.pageX) +
               " y=" + std::to_string(g.pageY) + " width=" + std::to_string(g.bitmap.Width()) +
               " height=" + std::to_string(g.bitmap.Height()) + " xoffset=" + std::to_string(g.xoffset) +
               " yoffset=" + std::to_string(g.yoffset) + " xadvance=" + std::to_string(g.advance) +
               " page=0 chnl=15\n";
    }
    return out;
}

} // namespace assets
