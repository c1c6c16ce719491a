#include "kvlib/data/kvCSVParser.h"

#include "kvlib/data/kvGenerics.h"

void kvCSVParser::Load(const std::string& path) {
    std::string text;
    if (!kvGenerics::LoadFile(path, text, KVFILE_PLAIN, MAX_FILE_SIZE)) {
        text.clear();
    }
    _Load(text);
}

void kvCSVParser::_Load(const std::string& text) {
    std::vector<std::string> cells;
    std::string cell;
    bool quoted = false;
    int row = 0;

    auto endRow = [&]() {
        cells.push_back(std::move(cell));
        cell.clear();
        ReadLine(row, cells);
        ++row;
        cells.clear();
    };

    const size_t size = text.size();
    for (size_t i = 0; i < size; ++i) {
        char c = text[i];
        if (c == '\r') {
            continue;
        }
        if (quoted) {
            if (c == '"') {
                if (i + 1 < size && text[i + 1] == '"') {
                    cell.push_back('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell.push_back(c);
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            cells.push_back(std::move(cell));
            cell.clear();
        } else if (c == '\n') {
            endRow();
        } else {
            cell.push_back(c);
        }
    }

    // The end of the text is a final line feed, except that an open quote swallows it and that
    // a last row of one empty cell (text ending with a line feed) is not a row.
    if (quoted) {
        return;
    }
    if (cells.empty() && cell.empty()) {
        return;
    }
    endRow();
}
