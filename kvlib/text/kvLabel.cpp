/*
 * Shows text with inline colour tags by splitting it into plain text for the base label and a map
 * from letter position to colour. ConvertColors does the split, setString stores its results, and
 * updateColor later walks the letters and paints each quad with the colour in force. The tagged
 * source is kept because closing tags are stored with the label's colour, so a colour change has
 * to convert the text again. Two helpers fit the finished label to a width, by scale alone or by
 * scale and line wrapping.
 */
#include "kvlib/text/kvLabel.h"

#include "kvlib/data/kvGenerics.h"
#include "kvlib/text/kvLoc.h"

#include "engine/core/Log.h"
#include "engine/core/Utf.h"

#include <algorithm>

namespace {

const std::u16string OPEN = u"<color=#";
const std::u16string CLOSE = u"</color>";
constexpr size_t SHORT_TAG = 15; // "<color=#" RRGGBB ">"
constexpr size_t LONG_TAG = 17;  // "<color=#" RRGGBBAA ">"

// Reads text[at] and text[at + 1] unchecked; ConvertColors makes sure the whole tag lies inside
// the text first.
uint8_t HexPair(const std::u16string& text, size_t at) {
    return kvGenerics::Hex2CharsToChar(text[at], text[at + 1]);
}

// Checks the half-open range [from, to). A letter outside the basic plane takes two units, and
// cutting between them would leave a lone half that has no valid UTF-8 form.
bool HasSurrogate(const std::u16string& text, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
        if (text[i] >= 0xD800 && text[i] <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

// The product is computed as int, so 255 * 255 does not overflow; the division rounds down: 200 at
// alpha 128 gives 25600 / 255 = 100.
uint8_t Scale(uint8_t channel, uint8_t alpha) {
    return static_cast<uint8_t>(channel * alpha / 255);
}

// The valid prefix of malformed UTF-8, as UTF-16.
std::u16string ValidPrefix(const std::string& text) {
    engine::Utf8Reader reader(text);
    char32_t c;
    // The letters are thrown away; the loop only moves the reader forward to where it stops.
    while (reader.next(c)) {
    }
    std::u16string out;
    engine::utf8ToUtf16(std::string_view(text).substr(0, reader.position()), out);
    return out;
}

} // namespace

kvLabel* kvLabel::create(const std::string& text, engine::TextHAlignment alignment, float maxLineWidth,
                         const engine::Vec2& imageOffset) {
    kvLoc* loc = kvLoc::Get();
    return createWithBMFont(loc ? loc->GetPrimaryFont() : std::string(), text, alignment, maxLineWidth,
                            imageOffset);
}

kvLabel* kvLabel::createWithBMFont(const std::string& fontFile, const std::string& text,
                                   engine::TextHAlignment alignment, float maxLineWidth,
                                   const engine::Vec2& imageOffset) {
    auto* label = new kvLabel();
    label->setAlignment(alignment, engine::TextVAlignment::TOP);
    // The label is not in the autorelease pool yet, so a failure can delete it directly. After
    // autorelease() the caller must retain it or add it to a parent to keep it.
    if (!label->setBMFontFilePath(fontFile, imageOffset)) {
        delete label;
        return nullptr;
    }
    label->setMaxLineWidth(std::max(maxLineWidth, 0.0f));
    label->setString(text);
    label->autorelease();
    return label;
}

// For "a<color=#FF0000>bc</color>d" the result is "abcd", with the tag's colour at 1 and the
// closing colour at 3.
std::string kvLabel::ConvertColors(const std::string& text, ColorChanges& changes,
                                   const engine::Color4B& defaultColor) {
    changes.clear();
    std::u16string work;
    if (!engine::utf8ToUtf16(text, work)) {
        engine::log("couldn't convert to utf16?");
        work = ValidPrefix(text);
    }
    // Alpha 0 makes updateColor fill in the label's current opacity, so text after a span follows
    // later opacity changes without a new conversion.
    const engine::Color4B closing(defaultColor.r, defaultColor.g, defaultColor.b, 0);
    // One pass from the left: positions are those of the tag-free text, and each opening pairs
    // with the first closing after it that no earlier opening took.
    std::u16string plain;
    plain.reserve(work.size());
    int open = 0;
    bool stray = false;
    size_t i = 0;
    while (i < work.size()) {
        if (work.compare(i, OPEN.size(), OPEN) == 0) {
            size_t digits = i + OPEN.size();
            // The short form is recognised by the '>' after six digits: for a tag at 0 the digits
            // start at 8 and the '>' is at 14. The size test keeps that lookup inside the text.
            bool shortForm = digits + 6 < work.size() && work[digits + 6] == u'>';
            size_t length = shortForm ? SHORT_TAG : LONG_TAG;
            // A tag cut off by the end of the text, or one whose length would split a letter
            // outside the basic plane, stays as it is.
            if (i + length <= work.size() && !HasSurrogate(work, digits, i + length)) {
                // Assignment lets the later tag win at a shared position: when a span opens right
                // where another closes, the opening colour replaces the closing one.
                changes[static_cast<uint32_t>(plain.size())] =
                    engine::Color4B(HexPair(work, digits), HexPair(work, digits + 2),
                                    HexPair(work, digits + 4), shortForm ? 0 : HexPair(work, digits + 6));
                ++open;
                i += length;
                continue;
            }
        } else if (work.compare(i, CLOSE.size(), CLOSE) == 0) {
            if (open > 0) {
                // Returns to the default colour even if an outer tag is still open, since only the
                // number of open tags is kept, not their colours.
                changes[static_cast<uint32_t>(plain.size())] = closing;
                --open;
                i += CLOSE.size();
                continue;
            }
            stray = true; // shown as it is
        }
        // Reached by ordinary text and by tags not accepted above. Only one unit is copied, so the
        // scan resumes just behind a refused '<' and still finds a tag that starts further on.
        plain += work[i];
        ++i;
    }
    if (open > 0) {
        engine::log("mismatch <color></color> in %s", text.c_str());
    }
    if (stray) {
        engine::log("<color></color> mismatch in %s", text.c_str());
    }
    std::string out;
    if (!engine::utf16ToUtf8(plain, out)) {
        engine::log("couldn't convert back to utf8?");
    }
    return out;
}

void kvLabel::setString(const std::string& text) {
    _taggedText = text;
    // The spans are replaced before the base class gets the text, so an updateColor run from there
    // on finds positions that belong to the new letters.
    std::string plain = ConvertColors(text, _colorChanges, engine::Color4B(getColor(), 0));
    Label::setString(plain);
}

void kvLabel::setColor(const engine::Color3B& color) {
    // The base colour has to change first, because setString reads getColor() for the closing
    // tags. Passing _taggedText makes setString assign the string to itself, which std::string
    // allows.
    Label::setColor(color);
    setString(_taggedText);
}

void kvLabel::updateColor() {
    std::vector<GlyphBatch>& batches = getGlyphBatches();
    if (batches.empty()) {
        return;
    }
    uint8_t opacity = getDisplayedOpacity();
    bool modify = isOpacityModifyRGB();
    engine::Color4B running(getDisplayedColor(), opacity);
    if (modify) {
        running = engine::Color4B(Scale(running.r, opacity), Scale(running.g, opacity),
                                  Scale(running.b, opacity), opacity);
    }
    const std::vector<LetterInfo>& letters = getLetters();
    for (size_t index = 0; index < letters.size(); ++index) {
        // The letter index is looked up as a position in the tag-free UTF-16 text, so the two must
        // count alike. The lookup comes before the validity test below so that a change on a
        // letter without a quad still reaches the letters after it.
        auto change = _colorChanges.find(static_cast<uint32_t>(index));
        if (change != _colorChanges.end()) {
            engine::Color4B color = change->second;
            // Must precede the scaling, which would turn a colour with alpha 0 black. The map
            // entry itself stays unscaled, so repeated calls do not darken it.
            if (color.a == 0) {
                color.a = opacity;
            }
            if (modify) {
                color = engine::Color4B(Scale(color.r, color.a), Scale(color.g, color.a),
                                        Scale(color.b, color.a), color.a);
            }
            running = color;
        }
        const LetterInfo& letter = letters[index];
        if (!letter.valid || letter.batchIndex < 0 ||
            static_cast<size_t>(letter.batchIndex) >= batches.size()) {
            continue;
        }
        std::vector<engine::QuadCommand>& quads = batches[static_cast<size_t>(letter.batchIndex)].quads;
        if (letter.quadIndex >= 0 && static_cast<size_t>(letter.quadIndex) < quads.size()) {
            quads[static_cast<size_t>(letter.quadIndex)].setColor(running);
        }
    }
}

void kvLabel::ScaleToFit(float width, float minScale, float maxScale) {
    bool hasMin = minScale != -1;
    bool hasMax = maxScale != -1;
    if (hasMin && hasMax) {
        engine::log("too much constraint, what's the point in calling this funciton?");
    }
    float contentWidth = getContentSize().width;
    if (contentWidth <= 0) {
        return;
    }
    float scale = width / contentWidth;
    // With both bounds given, the maximum is applied and the minimum ignored. For width 50 and
    // content width 200 the scale is 0.25; a minScale of 0.5 alone raises it to 0.5.
    if (hasMax) {
        scale = std::min(scale, maxScale);
    } else if (hasMin) {
        scale = std::max(scale, minScale);
    }
    setScale(std::max(scale, MIN_FIT_SCALE));
}

void kvLabel::ScaleToFitMultiline(float width, float scale, int32_t maxLines) {
    maxLines = std::max(maxLines, 1);
    // Also keeps the division below away from zero.
    scale = std::max(scale, MIN_FIT_SCALE);
    while (true) {
        setScale(scale);
        // Wrapping is measured before scaling, so a width of 300 at scale 0.5 allows lines of 600.
        // Both setters must run before the lines are counted, and the last wrap width stays on the
        // label.
        setMaxLineWidth(width / scale);
        if (getStringNumLines() <= maxLines || scale <= MIN_FIT_SCALE) {
            break;
        }
        // The clamp makes the loop end: starting at 1.0, the floor is reached after at most 90
        // steps.
        scale = std::max(scale * 0.95f, MIN_FIT_SCALE);
    }
}
