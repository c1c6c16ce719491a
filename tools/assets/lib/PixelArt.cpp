/*
 * Turns pixel-art text into images. ParsePixelArt classifies the lines and hands pixel rows to
 * BlockBuilder, which looks their characters up in the palette when the block ends, at the next
 * header, color line or end of text. The file's own color lines go into a copy of the base
 * palette, so the caller's palette does not change. Parsing stops at the first error, and blocks
 * finished before it remain in doc.
 */
#include "tools/assets/lib/PixelArt.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace assets {

namespace {

std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

bool ParseHexColour(const std::string& text, Rgba* out) {
    if (text == "none") {
        *out = {};
        return true;
    }
    if (text.size() != 6 && text.size() != 8) return false;
    // Alpha is preset to 255, so six digits give an opaque colour: "ff8000" becomes 255, 128, 0,
    // 255.
    uint8_t bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < text.size() / 2; ++i) {
        const char* begin = text.data() + 2 * i;
        auto [ptr, ec] = std::from_chars(begin, begin + 2, bytes[i], 16);
        // ptr must reach the end of the pair, or "1g" would be accepted as 1.
        if (ec != std::errc() || ptr != begin + 2) return false;
    }
    *out = {bytes[0], bytes[1], bytes[2], bytes[3]};
    return true;
}

std::string Where(const std::string& file, int line) {
    return file + ":" + std::to_string(line) + ": ";
}

// Collects the rows of the block being read and turns them into an image when the block ends.
class BlockBuilder {
  public:
    bool Finish(const Palette& palette, PixelDoc* doc, std::string* error) {
        // Having no open block is normal: this is also called before the first header and between
        // successive color lines.
        if (!_open) return true;
        _open = false;
        if (!_rows.empty()) {
            // AddRow has kept the rows equally wide, so the first one gives the width. A block
            // without rows skips this and is added with an empty image.
            Image img(static_cast<int>(_rows[0].size()), static_cast<int>(_rows.size()));
            for (size_t y = 0; y < _rows.size(); ++y)
                for (size_t x = 0; x < _rows[y].size(); ++x) {
                    Rgba c;
                    if (!palette.Find(_rows[y][x], &c)) {
                        *error = Where(_block.file, _rowLines[y]) + "unknown colour '" +
                                 std::string(1, _rows[y][x]) + "' at column " + std::to_string(x + 1) +
                                 " (no color line defines it)";
                        return false;
                    }
                    img.At(static_cast<int>(x), static_cast<int>(y)) = c;
                }
            _block.image = std::move(img);
        }
        doc->blocks.push_back(std::move(_block));
        // Emptied so that the next block takes its width from its own first row.
        _rows.clear();
        _rowLines.clear();
        return true;
    }

    void Start(PixelBlock block) {
        _block = std::move(block);
        _open = true;
    }

    // Guards what Finish relies on: rows belong to an open block, are not split by a blank line
    // and have one width.
    bool AddRow(const std::string& row, int line, std::string* error) {
        if (!_open) {
            *error = Where(_block.file, line) + "pixel row outside a block (a header such as 'frame NAME' "
                                                "must come first)";
            return false;
        }
        if (_rowsEnded) {
            *error = Where(_block.file, line) + "rows of '" + _block.kind + " " + _block.name +
                     "' are interrupted by a blank line";
            return false;
        }
        // Width is counted in bytes, since a legend symbol is a single char.
        if (!_rows.empty() && row.size() != _rows[0].size()) {
            *error = Where(_block.file, line) + "row is " + std::to_string(row.size()) +
                     " wide, but the first row of '" + _block.kind + " " + _block.name + "' (line " +
                     std::to_string(_rowLines[0]) + ") is " + std::to_string(_rows[0].size()) + " wide";
            return false;
        }
        _rows.push_back(row);
        _rowLines.push_back(line);
        return true;
    }

    // Blank lines between a header and its first row are harmless, because the flag is set only
    // once a row exists. A blank line after the rows becomes an error only if another row follows,
    // which AddRow then refuses.
    void BlankLine() { _rowsEnded = _open && !_rows.empty(); }
    void ResetBlank() { _rowsEnded = false; }
    void SetFile(const std::string& file) { _block.file = file; }

  private:
    PixelBlock _block;
    std::vector<std::string> _rows;
    std::vector<int> _rowLines;
    bool _open = false;
    bool _rowsEnded = false;
};

} // namespace

bool Palette::Find(char symbol, Rgba* colour) const {
    auto it = _colours.find(symbol);
    if (it == _colours.end()) return false;
    *colour = it->second;
    return true;
}

// False means the key is absent or its text is not wholly a decimal int that fits. Use value only
// on true: "3px" returns false although value has already become 3.
bool PixelBlock::Attribute(const std::string& key, int* value) const {
    auto it = attributes.find(key);
    if (it == attributes.end()) return false;
    const std::string& s = it->second;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), *value);
    return ec == std::errc() && ptr == s.data() + s.size();
}

bool ParsePixelArt(const std::string& text, const std::string& file, const Palette& base, PixelDoc* doc,
                   std::string* error) {
    // A copy, so that color lines in this file override the base for this file alone.
    Palette palette = base;
    BlockBuilder builder;
    builder.SetFile(file);
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Trailing blanks must go before the search for spaces below, or a pixel row followed by a
        // space would be taken for a header. The \r is left over from CRLF line ends.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (line.empty()) {
            builder.BlankLine();
            continue;
        }
        // Comments do not touch the builder, so one may stand between two rows of a block.
        if (line[0] == ';') continue;
        // Whitespace inside the line is what tells a header or color line from a pixel row.
        if (line.find_first_of(" \t") == std::string::npos) {
            if (!builder.AddRow(line, lineNo, error)) return false;
            continue;
        }
        // A header or a legend line ends the rows of the block before it.
        if (!builder.Finish(palette, doc, error)) return false;
        // The blank line before this header belonged to the previous block and must not make the
        // next block's first row an error.
        builder.ResetBlank();
        std::vector<std::string> words = SplitWords(line);
        if (words[0] == "color") {
            Rgba c;
            // ';' is refused as a symbol because a row starting with it would be skipped as a
            // comment.
            if (words.size() < 3 || words[1].size() != 1 || words[1][0] == ';' ||
                !ParseHexColour(words[2], &c)) {
                *error =
                    Where(file, lineNo) +
                    "expected 'color C RRGGBB', 'color C RRGGBBAA' or 'color C none' (a note may follow)";
                return false;
            }
            // The block above was already finished with the old palette, so a redefined colour
            // applies only to the blocks that follow.
            palette.Set(words[1][0], c);
            continue;
        }
        // A single word gets here when the line is indented, as in " frame"; without the indent it
        // would have been read as a pixel row.
        if (words.size() < 2) {
            *error = Where(file, lineNo) + "block header needs a kind and a name";
            return false;
        }
        PixelBlock block;
        block.kind = words[0];
        block.name = words[1];
        block.file = file;
        block.line = lineNo;
        for (size_t i = 2; i < words.size(); ++i) {
            // An empty key is refused, but an empty value as in "advance=" is stored. If a key
            // repeats, its last value wins.
            size_t eq = words[i].find('=');
            if (eq == std::string::npos || eq == 0) {
                *error = Where(file, lineNo) + "expected key=value, got '" + words[i] + "'";
                return false;
            }
            block.attributes[words[i].substr(0, eq)] = words[i].substr(eq + 1);
        }
        builder.Start(std::move(block));
    }
    // The last block has no header after it, so the end of the text closes it.
    return builder.Finish(palette, doc, error);
}

bool ReadTextFile(const std::string& path, std::string* text, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot open";
        return false;
    }
    std::ostringstream buf;
    buf << in.rdbuf();
    *text = buf.str();
    return true;
}

bool WriteTextFile(const std::string& path, const std::string& text, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing first makes errors of buffered writes show in the test below. A failed open is
    // caught there too, because the stream stays in its failed state.
    out.flush();
    if (!out) {
        *error = path + ": cannot write";
        return false;
    }
    return true;
}

bool LoadPixelArt(const std::string& path, const Palette& base, PixelDoc* doc, std::string* error) {
    std::string text;
    return ReadTextFile(path, &text, error) && ParsePixelArt(text, path, base, doc, error);
}

// Adds to the palette passed in, replacing symbols it already holds. On an error, the entries from
// earlier lines have already been set.
bool LoadPalette(const std::string& path, Palette* palette, std::string* error) {
    std::string text;
    if (!ReadTextFile(path, &text, error)) return false;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        std::vector<std::string> words = SplitWords(line);
        Rgba c;
        // Words after the colour are ignored, so a note may follow it.
        if (words.size() < 3 || words[0] != "color" || words[1].size() != 1 ||
            !ParseHexColour(words[2], &c)) {
            *error = Where(path, lineNo) + "a palette holds only 'color C RRGGBB' lines";
            return false;
        }
        palette->Set(words[1][0], c);
    }
    return true;
}

} // namespace assets
