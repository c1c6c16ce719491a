/*
 * Fills a map of identifiers to texts from one language column of a table. Both load methods store
 * the request, then run the inherited parser, which calls ReadLine row by row: row 0 settles the
 * language and column, and later rows are stored using that choice. The header must therefore come
 * first.
 */
#include "kvlib/data/kvTextCSVParser.h"

#include <array>

namespace {

// Ties a language code to its header id and its zero-based cell index in a row.
struct LanguageColumn {
    int32_t language;
    const char* id;
    int32_t column;
};

// Language codes follow the engine's language numbering.
constexpr std::array<LanguageColumn, 16> LANGUAGE_COLUMNS = {{
    {0, "en", 2},
    {2, "fr", 3},
    {3, "it", 4},
    {4, "de", 5},
    {5, "es", 6},
    {11, "pt", 7},
    {7, "ru", 8},
    {9, "ja", 9},
    {1, "zh", 10},
    {8, "ko", 11},
    {6, "nl", 12},
    {15, "tr", 13},
    {13, "no", 14},
    {20, "da", 15},
    {14, "pl", 16},
    {21, "th", 17},
}};

// Columns compared in longest-text mode: French, Italian, German, Spanish, Portuguese, Dutch.
constexpr std::array<int32_t, 6> LONGEST_COLUMNS = {3, 4, 5, 6, 7, 12};

// Returns null for an unlisted code, which both callers turn into the English values.
const LanguageColumn* Find(int32_t language) {
    for (const LanguageColumn& entry : LANGUAGE_COLUMNS) {
        if (entry.language == language) {
            return &entry;
        }
    }
    return nullptr;
}

} // namespace

kvTextCSVParser::kvTextCSVParser(bool longest) : _longest(longest) {}

int32_t kvTextCSVParser::ColumnOfLanguage(int32_t language) {
    const LanguageColumn* entry = Find(language);
    return entry ? entry->column : 2;
}

const char* kvTextCSVParser::IdOfLanguage(int32_t language) {
    const LanguageColumn* entry = Find(language);
    return entry ? entry->id : "en";
}

int32_t kvTextCSVParser::Load(int32_t language, const std::string& path,
                              std::map<std::string, std::string>* texts) {
    _language = language;
    _texts = texts;
    _column = 2;
    kvCSVParser::Load(path);
    // Read after parsing, since the header row may have switched the language to 0.
    return _language;
}

int32_t kvTextCSVParser::LoadFromText(int32_t language, const std::string& text,
                                      std::map<std::string, std::string>* texts) {
    _language = language;
    _texts = texts;
    _column = 2;
    _Load(text);
    return _language;
}

std::string kvTextCSVParser::_Filter(const std::string& text) const {
    return _filter ? _filter(text) : text;
}

void kvTextCSVParser::ReadLine(int row, std::vector<std::string>& cells) {
    if (row == 0) {
        _column = ColumnOfLanguage(_language);
        size_t column = static_cast<size_t>(_column);
        // For language 4 the column is 5 and its header cell must read "de"; otherwise language
        // and column fall back to English together.
        if (column < cells.size() && cells[column] == IdOfLanguage(_language)) {
            return;
        }
        _language = 0;
        _column = 2;
        return;
    }
    if (cells.size() < 2 || cells[1].empty()) {
        return;
    }
    const std::string& id = cells[1];
    size_t column = static_cast<size_t>(_column);
    // A row too short for the column still stores its identifier, with an empty text.
    std::string text = column < cells.size() ? _Filter(cells[column]) : std::string();
    if (_longest) {
        for (int32_t candidate : LONGEST_COLUMNS) {
            if (static_cast<size_t>(candidate) < cells.size()) {
                std::string other = _Filter(cells[static_cast<size_t>(candidate)]);
                // Sizes are compared after filtering and in bytes, not characters. The chosen
                // language's text stays on a tie, so a candidate has to be strictly longer.
                if (other.size() > text.size()) {
                    text = std::move(other);
                }
            }
        }
        // In this mode the identifier gets a fixed value, whatever the comparison picked.
        if (id == "day_mon_order") {
            text = "day_mon";
        }
    }
    // A repeated identifier keeps the text of its last row.
    if (_texts) {
        (*_texts)[id] = std::move(text);
    }
}
