/*
 * Reads a cell's whole text as a decimal integer; "12x", an empty cell or a null throws SqlError.
 */
#include "server/store/SqlConnection.h"

#include <charconv>

int64_t SqlRow::Integer(size_t column) const {
    const std::string& text = cells.at(column);
    int64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size()) throw SqlError("not an integer: " + text);
    return value;
}
