/*
 * Converts between CSV text and rows of cells. ParseCsv walks the text once, with a quoted flag
 * deciding whether separators end a cell or belong to it, and CsvCell adds the quoting that
 * ParseCsv removes again.
 */
#include "tools/assets/lib/CsvTable.h"

namespace assets {

std::vector<CsvRow> ParseCsv(const std::string& text) {
    std::vector<CsvRow> rows;
    CsvRow row;
    row.line = 1;
    std::string cell;
    bool quoted = false;
    int line = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') continue;
        if (quoted) {
            if (c == '"') {
                // A doubled quote gives one quote and the extra increment skips its twin, so
                // "a""b" in the file becomes a"b.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                // Line feeds inside quotes are counted too, so that later rows still carry their
                // true line in the file.
                if (c == '\n') ++line;
                cell += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.cells.push_back(cell);
            cell.clear();
        } else if (c == '\n') {
            ++line;
            row.cells.push_back(cell);
            cell.clear();
            rows.push_back(row);
            row = CsvRow();
            row.line = line;
        } else {
            cell += c;
        }
    }
    if (quoted) return rows;
    row.cells.push_back(cell);
    // The end of the text acts as a final line feed; an empty last row is dropped.
    if (!(row.cells.size() == 1 && row.cells[0].empty())) rows.push_back(row);
    return rows;
}

std::string CsvCell(const std::string& text) {
    // Text without a comma, quote or line break is returned unchanged.
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace assets
