#pragma once

#include "engine/render/FontAtlas.h"
#include "engine/render/RenderQueue.h"
#include "engine/scene/Node.h"

#include <string>
#include <vector>

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// Text in a bitmap font. Lines break at "\n" and, with a maximum line width, before a word that
// would cross it (a word wider than the whole line breaks between letters). Lines align left,
// centred (offset rounded down to whole pixels) or right within the widest line; the content size
// is the widest line by the number of lines times the font's line height. Layout happens whenever
// text, font, width or alignment change, so the content size is always current.
//
// Letters are the UTF-16 code units of the text: each has a glyph flag (spaces, line breaks, letters
// missing from the font and the second half of a surrogate pair have none) and, when it has one,
// its batch (one per font page) and quad index. Quads' corner colours may be rewritten by
// subclasses in updateColor, which runs after every layout and every displayed colour or opacity
// change; the default gives every quad the displayed colour and opacity.
// Anchored at its centre; cascades opacity and colour.
class Label : public Node {
  public:
    struct LetterInfo {
        char16_t utf16Char = 0;
        bool valid = false; // has a glyph quad
        int batchIndex = -1;
        int quadIndex = -1;
        int lineIndex = 0;
        Vec2 position; // bottom-left of its quad (or the pen) in node space
    };
    struct GlyphBatch {
        RefPtr<Texture2D> texture;
        // Local space of each quad to node space in `transform`; colours as drawn.
        std::vector<QuadCommand> quads;
    };

    static Label* create();
    // Autoreleased; null when the font cannot be set.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2());

    // False (font unchanged) when the font or its page cannot be loaded. The image offset moves every
    // glyph (node units, y up).
    virtual bool setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset = Vec2());
    const std::string& getBMFontFilePath() const { return _fontFile; }
    FontAtlas* getFontAtlas() const { return _atlas.get(); }

    // UTF-8; malformed sequences show as U+FFFD (logged).
    virtual void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    const std::u16string& getUtf16String() const { return _utf16; }
    int getStringLength() const { return int(_utf16.size()); }

    void setAlignment(TextHAlignment h) { setHorizontalAlignment(h); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h);
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    // Kept for callers; with no fixed box the text always starts at the top.
    void setVerticalAlignment(TextVAlignment v) { _vAlignment = v; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    // 0 (or less) for no limit. Node units before scaling.
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return _maxLineWidth; }

    int getStringNumLines() const { return _numLines; }
    float getLineHeight() const { return _atlas ? float(_atlas->getLineHeight()) : 0; }
    // Lays the text out again now (normally automatic).
    void updateContent();

    const std::vector<LetterInfo>& getLetters() const { return _letters; }
    std::vector<GlyphBatch>& getGlyphBatches() { return _batches; }
    const std::vector<GlyphBatch>& getGlyphBatches() const { return _batches; }

    void draw(RenderQueue& queue, const AffineTransform& nodeToWorld) override;

  protected:
    Label();
    void updateColor() override;

  private:
    RefPtr<FontAtlas> _atlas;
    std::string _fontFile;
    Vec2 _imageOffset;
    std::string _text;
    std::u16string _utf16;
    std::u32string _codePoints;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    float _maxLineWidth = 0;
    int _numLines = 0;
    std::vector<LetterInfo> _letters;
    std::vector<GlyphBatch> _batches;
};

} // namespace engine
