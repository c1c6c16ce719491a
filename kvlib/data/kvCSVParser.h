#pragma once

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

    // Reads the file as plain text through the search paths; a missing file gives no row.
    void Load(const std::string& path);
    // Parses text held in memory, calling ReadLine once per row, rows numbered from 0.
    void _Load(const std::string& text);
};
