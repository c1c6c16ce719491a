#pragma once

#include "engine/core/Ref.h"
#include "engine/render/BMFontParser.h"
#include "engine/render/Texture2D.h"

#include <string>
#include <vector>

namespace engine {

// How to draw one letter: its rectangle on a page (texels, y down), its offset from the pen
// (x right, y down from the line's top) and the pen's advance in whole pixels.
struct FontLetterDefinition {
    float U = 0, V = 0;
    float width = 0, height = 0;
    float offsetX = 0, offsetY = 0;
    int xAdvance = 0;
    int textureID = 0;
    bool validDefinition = false;
};

// A bitmap font ready to draw: the glyphs of a ".fnt" description and its page textures.
class FontAtlas : public Ref {
  public:
    // Autoreleased; null (logged) when the description or a page picture is missing or unreadable.
    // Page 0 is the description's name with ".fnt" replaced by "_0.png"; when that file does not
    // exist, and for further pages, the page file named inside, beside the description.
    static FontAtlas* createWithBMFont(const std::string& fntFile);

    // False, with an invalid definition, for a letter the font does not have.
    bool getLetterDefinition(char32_t letter, FontLetterDefinition& out) const;
    bool hasLetter(char32_t letter) const { return _data.glyphs.count(letter) != 0; }
    int getKerning(char32_t first, char32_t second) const { return _data.kerning(first, second); }
    int getLineHeight() const { return _data.lineHeight; }
    int getBase() const { return _data.base; }
    Texture2D* getTexture(int page) const;
    size_t getPageCount() const { return _pages.size(); }
    const std::string& getFontFile() const { return _fontFile; }

    // The page-0 picture of a font description: ".fnt" replaced by "_0.png" wherever it occurs.
    static std::string pageFileName(const std::string& fntFile);

  private:
    FontAtlas() = default;

    std::string _fontFile;
    BMFontData _data;
    std::vector<RefPtr<Texture2D>> _pages;
};

} // namespace engine
