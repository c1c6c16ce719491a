/*
 * Turns the XML of a sheet property list into a SheetData. The list is a tree of dictionaries in
 * which a key element is followed by its value element, so lookups walk the keys and step to the
 * next sibling. Rectangles and vectors are text in braces: readNumbers splits them into values and
 * a shape, and parseRect and parseVec accept just one shape each. A lookup that finds nothing
 * yields an empty string, which fits neither shape, so missing and malformed values end in the
 * same defaults.
 */
#include "engine/render/SpriteSheetParser.h"

#include "engine/core/Log.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// Reads the numbers of a brace form into `values`; the braces' shape is checked by the caller
// through `pattern`, which is the text with every number replaced by '#' and spaces removed.
bool readNumbers(const std::string& text, std::string& pattern, float* values, int maxValues, int& count) {
    // For "{{2, 4},{32,16}}" the values are 2, 4, 32, 16 and the pattern is "{{#,#},{#,#}}". Two
    // numbers with just a space between them give "##", which matches no accepted shape.
    count = 0;
    pattern.clear();
    size_t i = 0;
    while (i < text.size()) {
        char ch = text[i];
        if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') {
            ++i;
        } else if (ch == '{' || ch == '}' || ch == ',') {
            pattern += ch;
            ++i;
        } else {
            // Checked before the write, so a surplus number is refused and never lands past the
            // end of the caller's array.
            if (count == maxValues) return false;
            float v = 0;
            auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), v);
            // from_chars can accept "inf" and "nan", which would slip through later range tests,
            // hence the finite check.
            if (ec != std::errc() || end == text.data() + i || !std::isfinite(v)) return false;
            values[count++] = v;
            pattern += '#';
            i = size_t(end - text.data());
        }
    }
    return true;
}

// The value node paired with a <key> in a <dict>: the next element sibling.
pugi::xml_node valueOf(pugi::xml_node key) {
    // With pugixml's default options comments and whitespace-only text make no nodes, so the next
    // sibling is the value element.
    return key.next_sibling();
}

pugi::xml_node findInDict(pugi::xml_node dict, const char* name) {
    // Looks at direct children only, and the first of several equal keys wins. A null dict has no
    // children and gives a null node.
    for (pugi::xml_node key = dict.child("key"); key; key = key.next_sibling("key"))
        if (std::strcmp(key.child_value(), name) == 0) return valueOf(key);
    return {};
}

std::string stringOf(pugi::xml_node node) {
    return node && std::strcmp(node.name(), "string") == 0 ? std::string(node.child_value()) : std::string();
}

} // namespace

bool SpriteSheetParser::parseRect(const std::string& text, Rect& out) {
    float v[4];
    int count = 0;
    std::string pattern;
    // A matching pattern holds four '#', which proves that all of v was filled.
    if (!readNumbers(text, pattern, v, 4, count) || pattern != "{{#,#},{#,#}}") return false;
    out = Rect(v[0], v[1], v[2], v[3]);
    return true;
}

bool SpriteSheetParser::parseVec(const std::string& text, Vec2& out) {
    float v[2];
    int count = 0;
    std::string pattern;
    if (!readNumbers(text, pattern, v, 2, count) || pattern != "{#,#}") return false;
    out = Vec2(v[0], v[1]);
    return true;
}

bool SpriteSheetParser::parse(const uint8_t* data, size_t size, SheetData& out) {
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(data, size);
    if (!result) {
        log("sheet: malformed XML (%s at %td)", result.description(), result.offset);
        return false;
    }
    pugi::xml_node root = doc.child("plist").child("dict");
    pugi::xml_node frames = findInDict(root, "frames");
    if (!frames || std::strcmp(frames.name(), "dict") != 0) {
        log("sheet: no frames dictionary");
        return false;
    }
    // Filled locally and moved to `out` at the very end, so an early return leaves the caller's
    // data as it was.
    SheetData sheet;
    for (pugi::xml_node key = frames.child("key"); key; key = key.next_sibling("key")) {
        pugi::xml_node dict = valueOf(key);
        SheetFrame f;
        f.name = key.child_value();
        if (!dict || std::strcmp(dict.name(), "dict") != 0 ||
            !parseRect(stringOf(findInDict(dict, "frame")), f.frame) || f.frame.size.width < 0 ||
            f.frame.size.height < 0) {
            log("sheet: bad frame %s", f.name.c_str());
            continue;
        }
        if (!parseVec(stringOf(findInDict(dict, "offset")), f.offset)) f.offset = {};
        // A property list writes a boolean as an empty true or false element, so the element's
        // name is the value.
        pugi::xml_node rotated = findInDict(dict, "rotated");
        f.rotated = rotated && std::strcmp(rotated.name(), "true") == 0;
        Vec2 sourceSize;
        if (parseVec(stringOf(findInDict(dict, "sourceSize")), sourceSize) && sourceSize.x >= 0 &&
            sourceSize.y >= 0)
            f.sourceSize = {sourceSize.x, sourceSize.y};
        else
            f.sourceSize = f.frame.size;
        // Without the key the trimmed rectangle is the whole frame, placed at the origin.
        if (!parseRect(stringOf(findInDict(dict, "sourceColorRect")), f.sourceColorRect))
            f.sourceColorRect = Rect({}, f.frame.size);
        sheet.frames.push_back(std::move(f));
    }
    pugi::xml_node meta = findInDict(root, "metadata");
    if (meta && std::strcmp(meta.name(), "dict") == 0) {
        // A missing format gives a null node, whose text converts to the default 0.
        sheet.format = findInDict(meta, "format").text().as_int(0);
        sheet.textureFileName = stringOf(findInDict(meta, "textureFileName"));
        Vec2 textureSize;
        if (parseVec(stringOf(findInDict(meta, "size")), textureSize))
            sheet.textureSize = {textureSize.x, textureSize.y};
    }
    out = std::move(sheet);
    return true;
}

} // namespace engine
