#pragma once

#include <string>
#include <vector>

namespace assets {

// The game's CSV dialect: carriage returns dropped everywhere; a double quote opens a quoted section
// anywhere in a cell, "" inside it is one quote; commas and line feeds inside quotes are cell text; a file
// ending with a line feed has no extra row; a quoted section still open at the end drops the last row.
struct CsvRow {
    std::vector<std::string> cells;
    int line = 0; // line of the file where the row starts
};

std::vector<CsvRow> ParseCsv(const std::string& text);
// Quotes a cell when it needs it.
std::string CsvCell(const std::string& text);

} // namespace assets
