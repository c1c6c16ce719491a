#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Splits comma-separated text into rows of cells and hands each row to ReadLine.
// Quoting: a double quote opens a quoted section anywhere in a cell; inside it, "" is one double
// quote and a single " closes it; commas and line feeds inside are ordinary characters. Carriage
// returns are dropped everywhere. Cells have no length limit.
class kvCSVParser {
  public:
    virtual ~kvCSVParser() = default;
    virtual void ReadLine(int row, std::vector<std::string>& cells) = 0;

    // Tables are texts people edit: a few hundred kilobytes at most.
    static constexpr int64_t MAX_FILE_SIZE = int64_t{16} << 20;

    // Reads the file as plain text through the search paths; a missing file, or one larger than
    // MAX_FILE_SIZE, gives no row.
    void Load(const std::string& path);
    // Parses text held in memory, calling ReadLine once per row, rows numbered from 0.
    void _Load(const std::string& text);
};
