/*
 * Walks a font description line by line, splits each line into a tag and key/value pairs, and
 * stores the values by tag in a local BMFontData that replaces the caller's only on success. The
 * pairs are views into the text, so they must not outlive it; file names are copied into strings.
 * A repeated page, glyph or kerning pair overwrites the earlier one, and a rejected line leaves
 * what was read before untouched.
 */
#include "engine/render/BMFontParser.h"

#include "engine/core/Log.h"

#include <charconv>
#include <optional>

namespace engine {

namespace {

// "key=value" pairs of one line; values may be quoted.
class LineFields {
  public:
    // For `page id=0 file="a b.png"` the tag is page and the fields are id with 0 and file with a
    // b.png.
    explicit LineFields(std::string_view line) {
        size_t i = 0;
        auto skipSpaces = [&] {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
                ++i;
        };
        skipSpaces();
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        _tag = line.substr(start, i - start);
        while (true) {
            skipSpaces();
            if (i >= line.size()) break;
            start = i;
            // A stray '=' gives an empty key, yet the step over it below still moves i on, so the
            // loop ends.
            while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t')
                ++i;
            std::string_view key = line.substr(start, i - start);
            std::string_view value;
            if (i < line.size() && line[i] == '=') {
                ++i;
                if (i < line.size() && line[i] == '"') {
                    start = ++i;
                    while (i < line.size() && line[i] != '"')
                        ++i;
                    value = line.substr(start, i - start);
                    // Without a closing quote the value runs to the end of the line and there is
                    // nothing to step over.
                    if (i < line.size()) ++i;
                } else {
                    start = i;
                    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                        ++i;
                    value = line.substr(start, i - start);
                }
            }
            _fields.emplace_back(key, value);
        }
    }

    std::string_view tag() const { return _tag; }

    std::optional<std::string_view> text(std::string_view key) const {
        for (const auto& [k, v] : _fields)
            if (k == key) return v;
        return std::nullopt;
    }

    std::optional<long long> number(std::string_view key) const {
        auto v = text(key);
        if (!v) return std::nullopt;
        long long n = 0;
        auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
        // The whole value must be a number: 12px, an empty value and an overflowing one give
        // nullopt.
        if (ec != std::errc() || end != v->data() + v->size()) return std::nullopt;
        return n;
    }

    // A number that fits an int; `fallback` when absent, nullopt when present but malformed.
    std::optional<int> integer(std::string_view key, std::optional<int> fallback) const {
        if (!text(key)) return fallback;
        auto n = number(key);
        // The bound of 1073741824 either way fits a 32-bit int, so the cast keeps the value.
        if (!n || *n < -(1LL << 30) || *n > (1LL << 30)) return std::nullopt;
        return int(*n);
    }

  private:
    std::string_view _tag;
    std::vector<std::pair<std::string_view, std::string_view>> _fields;
};

// Caps how far one page line can grow pageFiles, since the list is resized to the id plus one.
constexpr int MAX_PAGES = 64;

} // namespace

int BMFontData::kerning(char32_t first, char32_t second) const {
    // Widened before the shift so the first letter fills the upper 32 bits; the pair is ordered,
    // and an absent pair means no adjustment.
    auto it = kernings.find(uint64_t(first) << 32 | second);
    return it == kernings.end() ? 0 : it->second;
}

bool BMFontParser::parse(std::string_view text, BMFontData& out) {
    BMFontData data;
    bool haveCommon = false;
    size_t lineNumber = 0;
    size_t pos = 0;
    // Equality admits a final empty line, which matches no tag; after the last line pos is size +
    // 1.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        LineFields f(line);
        if (f.tag() == "common") {
            auto lineHeight = f.integer("lineHeight", std::nullopt);
            auto base = f.integer("base", 0), w = f.integer("scaleW", 0), h = f.integer("scaleH", 0);
            auto pages = f.integer("pages", 1);
            // Only lineHeight is required; the others are empty here just when present but
            // malformed.
            if (!lineHeight || *lineHeight < 1 || !base || !w || !h || !pages) {
                log("BMFont: bad common line %zu", lineNumber);
                continue;
            }
            data.lineHeight = *lineHeight;
            data.base = *base;
            data.scaleW = *w;
            data.scaleH = *h;
            data.pages = *pages;
            haveCommon = true;
        } else if (f.tag() == "page") {
            auto id = f.integer("id", std::nullopt);
            auto file = f.text("file");
            if (!id || *id < 0 || *id >= MAX_PAGES || !file) {
                log("BMFont: bad page line %zu", lineNumber);
                continue;
            }
            // Pages may come in any order: id 2 first gives three entries, with 0 and 1 empty
            // until their lines arrive.
            if (data.pageFiles.size() <= size_t(*id)) data.pageFiles.resize(size_t(*id) + 1);
            data.pageFiles[size_t(*id)] = std::string(*file);
        } else if (f.tag() == "char") {
            auto id = f.number("id");
            auto x = f.integer("x", 0), y = f.integer("y", 0), w = f.integer("width", 0),
                 h = f.integer("height", 0), xo = f.integer("xoffset", 0), yo = f.integer("yoffset", 0),
                 xa = f.integer("xadvance", 0), page = f.integer("page", 0);
            // The id is range-checked as a wide number before the cast to char32_t; the page index
            // is checked at lookup by FontAtlas::getLetterDefinition.
            if (!id || *id < 0 || *id > 0x10FFFF || !x || !y || !w || !h || !xo || !yo || !xa || !page ||
                *w < 0 || *h < 0) {
                log("BMFont: bad char line %zu", lineNumber);
                continue;
            }
            BMFontGlyph g{char32_t(*id), *x, *y, *w, *h, *xo, *yo, *xa, *page};
            data.glyphs[g.id] = g;
        } else if (f.tag() == "kerning") {
            auto first = f.number("first"), second = f.number("second");
            auto amount = f.integer("amount", std::nullopt);
            if (!first || !second || !amount || *first < 0 || *first > 0x10FFFF || *second < 0 ||
                *second > 0x10FFFF) {
                log("BMFont: bad kerning line %zu", lineNumber);
                continue;
            }
            data.kernings[uint64_t(*first) << 32 | uint64_t(*second)] = *amount;
        }
    }
    if (!haveCommon) {
        log("BMFont: no common line");
        return false;
    }
    out = std::move(data);
    return true;
}

} // namespace engine
