/*
 * Measures, wraps and draws text with colour tags in a bitmap font. Measuring and drawing both go
 * through _Layout, which removes the tags and returns lines of coloured code points, so widths and
 * pictures agree. Wrap leaves the tags in its result, which can then be passed to Draw.
 */
#include "tools/assets/lib/TextPainter.h"

#include "tools/assets/lib/Utf8.h"

#include <algorithm>
#include <sstream>

namespace assets {

std::vector<std::vector<TextPainter::Run>> TextPainter::_Layout(const std::string& text, Rgba base) const {
    // Starts with one line, so empty text still counts as one.
    std::vector<std::vector<Run>> lines(1);
    std::vector<uint32_t> cps;
    DecodeUtf8(text, &cps);
    Rgba colour = base;
    for (size_t i = 0; i < cps.size(); ++i) {
        if (cps[i] == '<') {
            std::string rest;
            // Copies enough characters for the longest tag, which has 15. Those outside ASCII
            // become one '?' each, so positions in rest match code points.
            for (size_t k = i; k < cps.size() && k < i + 20; ++k)
                rest += static_cast<char>(cps[k] < 128 ? cps[k] : '?');
            if (rest.rfind("<color=#", 0) == 0 && rest.size() >= 15 && rest[14] == '>') {
                unsigned v = std::stoul(rest.substr(8, 6), nullptr, 16);
                // ff8000 gives 255, 128, 0.
                colour = {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v), 255};
                // With the loop's own increment this skips the 15 characters of the tag; for the
                // closing tag it is 7 + 1.
                i += 14;
                continue;
            }
            if (rest.rfind("</color>", 0) == 0) {
                // Spans do not nest: a closing tag goes back to the base colour, not to the span
                // before.
                colour = base;
                i += 7;
                continue;
            }
        }
        if (cps[i] == '\n') {
            lines.emplace_back();
            continue;
        }
        lines.back().push_back({cps[i], colour});
    }
    return lines;
}

int TextPainter::_LineWidth(const std::vector<Run>& line) const {
    int w = 0;
    for (const Run& r : line)
        if (const Glyph* g = _font.Find(r.cp)) w += g->advance;
    return w;
}

int TextPainter::Measure(const std::string& text) const {
    int w = 0;
    for (const auto& line : _Layout(text, {}))
        w = std::max(w, _LineWidth(line));
    return w;
}

int TextPainter::Lines(const std::string& text) const {
    return static_cast<int>(_Layout(text, {}).size());
}

std::string TextPainter::Wrap(const std::string& text, int maxWidth) const {
    std::string out;
    std::istringstream lines(text);
    std::string line;
    bool firstLine = true;
    while (std::getline(lines, line)) {
        if (!firstLine) out += '\n';
        firstLine = false;
        std::string current;
        size_t pos = 0;
        while (pos <= line.size()) {
            size_t space = line.find(' ', pos);
            if (space == std::string::npos) space = line.size();
            std::string word = line.substr(pos, space - pos);
            std::string candidate = current.empty() ? word : current + " " + word;
            // Words are not split, so one that is alone on its line stays there even when it is
            // wider than maxWidth.
            if (!current.empty() && Measure(candidate) > maxWidth) {
                out += current + '\n';
                current = word;
            } else {
                current = candidate;
            }
            pos = space + 1;
        }
        out += current;
    }
    return out;
}

void TextPainter::Draw(Image* target, int x, int top, const std::string& text, Rgba colour, int align,
                       int boxWidth) const {
    int y = top;
    for (const auto& line : _Layout(text, colour)) {
        int pen = x;
        // A 60 px line in a 100 px box starts 20 px in.
        if (align == 1) pen = x + (boxWidth - _LineWidth(line)) / 2;
        for (const Run& r : line) {
            const Glyph* g = _font.Find(r.cp);
            // A missing glyph takes no room, as in _LineWidth, so centred lines stay centred.
            if (!g) continue;
            // Icon glyphs keep their own colours inside white spans, as in the game.
            target->DrawTinted(g->bitmap, pen + g->xoffset, y + g->yoffset, r.colour);
            pen += g->advance;
        }
        y += _font.LineHeight();
    }
}

} // namespace assets
