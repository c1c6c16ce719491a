/*
 * Turns UTF-8 text into positioned glyph quads, one batch per font page, and queues them for
 * drawing. Setters store their value and call updateContent, which rebuilds letters, batches, line
 * count and content size from the decoded code points and the font atlas, then has updateColor
 * tint the new quads. Since a layout replaces the quads, batch and quad indices taken from the
 * letters hold only until the next one. Drawing reuses the stored quads and only adds the node's
 * transform.
 */
#include "engine/render/Label.h"

#include "engine/core/Log.h"
#include "engine/core/Utf.h"
#include "engine/render/FontAtlasCache.h"
#include "engine/render/FrameSlice.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Lenient decoding: a malformed sequence becomes U+FFFD and decoding goes on after its first byte.
std::u32string decodeLenient(const std::string& text, bool& malformed) {
    std::u32string out;
    malformed = false;
    size_t start = 0;
    while (start < text.size()) {
        Utf8Reader reader(std::string_view(text).substr(start));
        char32_t c;
        while (reader.next(c))
            out.push_back(c);
        if (!reader.failed()) break;
        malformed = true;
        out.push_back(REPLACEMENT);
        // Skipping a single byte guarantees progress, and the bytes after it are tried afresh. For
        // example, 41 FF 42 decodes to A, U+FFFD, B.
        start += reader.position() + 1;
    }
    return out;
}

bool isBreakSpace(char32_t c) {
    // Only U+0020 separates words; a tab or a no-break space counts as part of its word.
    return c == U' ';
}

} // namespace

Label::Label() {
    setAnchorPoint({0.5f, 0.5f});
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
}

Label* Label::create() {
    auto* label = new Label();
    label->autorelease();
    return label;
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment,
                               int maxLineWidth, const Vec2& imageOffset) {
    auto* label = new Label();
    label->_hAlignment = hAlignment;
    if (!label->setBMFontFilePath(fntFile, imageOffset)) {
        // Not yet autoreleased, so it is deleted directly.
        delete label;
        return nullptr;
    }
    // Assigned directly rather than through the setter, so that setString does the one real layout
    // with font, alignment and width all in place.
    label->_maxLineWidth = float(std::max(maxLineWidth, 0));
    label->setString(text);
    label->autorelease();
    return label;
}

bool Label::setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset) {
    FontAtlas* atlas = FontAtlasCache::getInstance().getFontAtlasFNT(fntFile);
    if (!atlas) {
        log("Label: cannot use font %s", fntFile.c_str());
        return false;
    }
    _atlas = atlas;
    _fontFile = fntFile;
    _imageOffset = imageOffset;
    updateContent();
    return true;
}

void Label::setString(const std::string& text) {
    _text = text;
    bool malformed = false;
    _codePoints = decodeLenient(text, malformed);
    if (malformed) log("Label: malformed UTF-8 in \"%s\"", text.c_str());
    updateContent();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    _vAlignment = v;
    setHorizontalAlignment(h);
}

void Label::setHorizontalAlignment(TextHAlignment h) {
    if (h == _hAlignment) return;
    _hAlignment = h;
    updateContent();
}

void Label::setMaxLineWidth(float width) {
    // Normalised before the comparison: negative widths and NaN all become 0, so switching between
    // them causes no new layout.
    width = width > 0 ? width : 0;
    if (width == _maxLineWidth) return;
    _maxLineWidth = width;
    updateContent();
}

void Label::updateContent() {
    _utf16.clear();
    _letters.clear();
    _batches.clear();
    _numLines = 0;
    for (char32_t c : _codePoints) {
        if (c >= 0x10000) {
            // Surrogate pair: U+1F600 leaves 0xF600 after the subtraction, giving 0xD83D here and
            // 0xDE00 below.
            _utf16.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
            _utf16.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            _utf16.push_back(char16_t(c));
        }
    }
    // The UTF-16 text is already built, so getStringLength is right even without a font, while
    // letters and lines stay empty.
    if (!_atlas || _codePoints.empty()) {
        setContentSize({});
        updateColor();
        return;
    }
    const FontAtlas& atlas = *_atlas;
    const float maxWidth = _maxLineWidth;

    // First pass: line and pen position of every code point, and each line's right edge.
    struct Placed {
        int line = 0;
        float penX = 0;
        bool glyph = false;
        FontLetterDefinition def;
    };
    std::vector<Placed> placed(_codePoints.size());
    std::vector<float> lineRight{0};
    int line = 0;
    float pen = 0;
    char32_t prev = 0;
    // Set once a word stands on the current line. A word wider than the limit would otherwise be
    // moved down from an empty line, leaving that line blank.
    bool lineHasWord = false;
    auto newLine = [&] {
        ++line;
        pen = 0;
        // No kerning is applied across a line break.
        prev = 0;
        lineHasWord = false;
        lineRight.push_back(0);
    };
    // Right edge of a glyph drawn with the pen at `x` after `before`.
    auto place = [&](size_t k, float& x, char32_t before) {
        Placed& p = placed[k];
        const char32_t c = _codePoints[k];
        atlas.getLetterDefinition(c, p.def);
        const float kern = before ? float(atlas.getKerning(before, c)) : 0;
        // Kerning shifts this glyph's own pen position, so the advance below starts from the
        // shifted place.
        p.penX = x + kern;
        p.glyph = p.def.validDefinition && p.def.width > 0 && p.def.height > 0;
        x = p.penX + float(p.def.xAdvance);
        // The visible edge, not the advanced pen: with the pen at 10, offset 1, width 6 and
        // advance 8, this returns 17 while x becomes 18.
        return p.glyph ? p.penX + p.def.offsetX + p.def.width : p.penX;
    };

    size_t i = 0;
    while (i < _codePoints.size()) {
        const char32_t c = _codePoints[i];
        if (c == U'\n') {
            placed[i].line = line;
            placed[i].penX = pen;
            newLine();
            ++i;
            continue;
        }
        if (isBreakSpace(c)) {
            // Spaces move the pen but neither break a line nor extend lineRight, so trailing
            // spaces do not affect the widest line or the alignment.
            place(i, pen, prev);
            placed[i].line = line;
            prev = c;
            ++i;
            continue;
        }
        size_t end = i;
        while (end < _codePoints.size() && _codePoints[end] != U'\n' && !isBreakSpace(_codePoints[end]))
            ++end;
        if (maxWidth > 0 && lineHasWord) {
            // Measure the word where it would go.
            float x = pen, right = pen;
            char32_t before = prev;
            for (size_t k = i; k < end; ++k) {
                right = std::max(right, place(k, x, before));
                before = _codePoints[k];
            }
            if (right > maxWidth) newLine();
        }
        for (size_t k = i; k < end; ++k) {
            float x = pen;
            float right = place(k, x, prev);
            // Breaks inside a word that is too wide. Requiring pen > 0 keeps a single letter wider
            // than the limit on its line instead of leaving an empty line before it. After a break
            // the letter is placed again, now from 0 and without kerning.
            if (maxWidth > 0 && right > maxWidth && pen > 0) {
                newLine();
                x = pen;
                right = place(k, x, prev);
            }
            placed[k].line = line;
            if (placed[k].glyph) lineRight[size_t(line)] = std::max(lineRight[size_t(line)], right);
            pen = x;
            prev = _codePoints[k];
        }
        lineHasWord = true;
        i = end;
    }
    // A trailing line break counts too: "a\n" has two lines.
    _numLines = line + 1;

    const float lineHeight = float(atlas.getLineHeight());
    const float width = *std::max_element(lineRight.begin(), lineRight.end());
    const float height = lineHeight * float(_numLines);
    std::vector<float> lineShift(lineRight.size(), 0);
    for (size_t l = 0; l < lineRight.size(); ++l) {
        if (_hAlignment == TextHAlignment::CENTER) lineShift[l] = std::floor((width - lineRight[l]) / 2);
        if (_hAlignment == TextHAlignment::RIGHT) lineShift[l] = width - lineRight[l];
    }

    // Second pass: letters by UTF-16 unit, quads by page.
    _batches.resize(atlas.getPageCount());
    for (size_t b = 0; b < _batches.size(); ++b)
        _batches[b].texture = atlas.getTexture(int(b));
    for (size_t k = 0; k < _codePoints.size(); ++k) {
        const Placed& p = placed[k];
        LetterInfo letter;
        letter.utf16Char = _codePoints[k] >= 0x10000 ? char16_t(0xD800 + ((_codePoints[k] - 0x10000) >> 10))
                                                     : char16_t(_codePoints[k]);
        letter.lineIndex = p.line;
        // y grows upwards while lines run down: three lines of height 20 have their tops at 60, 40
        // and 20.
        const float top = height - lineHeight * float(p.line);
        const float x = lineShift[size_t(p.line)] + p.penX + _imageOffset.x;
        letter.position = {x, top - lineHeight + _imageOffset.y};
        if (p.glyph) {
            GlyphBatch& batch = _batches[size_t(p.def.textureID)];
            QuadCommand quad;
            quad.texture = batch.texture;
            quad.source = Rect(p.def.U, p.def.V, p.def.width, p.def.height);
            // offsetY is measured down from the line's top: top 60, offset 4 and height 12 put the
            // quad's bottom at 44, before the image offset.
            letter.position = {x + p.def.offsetX, top - p.def.offsetY - p.def.height + _imageOffset.y};
            quad.transform = AffineTransform::translation(letter.position.x, letter.position.y);
            letter.valid = true;
            letter.batchIndex = p.def.textureID;
            // Read before the push, so it is the index the new quad gets.
            letter.quadIndex = int(batch.quads.size());
            batch.quads.push_back(std::move(quad));
        }
        _letters.push_back(letter);
        // The second half gets its own entry without a quad, which keeps _letters index for index
        // in step with _utf16.
        if (_codePoints[k] >= 0x10000) {
            LetterInfo low;
            low.utf16Char = char16_t(0xDC00 + ((_codePoints[k] - 0x10000) & 0x3FF));
            low.lineIndex = p.line;
            low.position = letter.position;
            _letters.push_back(low);
        }
    }
    setContentSize({width, height});
    updateColor();
}

void Label::updateColor() {
    const Color4B color = quadColor(_displayedColor, _displayedOpacity, _opacityModifyRGB);
    for (GlyphBatch& batch : _batches)
        for (QuadCommand& quad : batch.quads)
            quad.setColor(color);
}

void Label::draw(RenderQueue& queue, const AffineTransform& nodeToWorld) {
    for (const GlyphBatch& batch : _batches)
        for (const QuadCommand& quad : batch.quads) {
            // Works on a copy, because the stored transform must stay in node space for the next
            // frame.
            QuadCommand q = quad;
            q.transform = quad.transform.then(nodeToWorld);
            queue.addQuad(std::move(q));
        }
}

} // namespace engine
