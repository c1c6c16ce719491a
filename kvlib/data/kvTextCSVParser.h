#pragma once

#include "kvlib/data/kvCSVParser.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Reads a localisation table: row 0 names the language of each column (from column 2 on),
// every later row is an identifier (cell 1) followed by its texts.
class kvTextCSVParser : public kvCSVParser {
  public:
    using TextFilter = std::function<std::string(const std::string&)>;

    explicit kvTextCSVParser(bool longest);

    // Reads the file into texts (owned by the caller) in the given language's column and returns
    // the language actually used: the given one, or 0 (English) when the header does not carry
    // that language's id in its column.
    int32_t Load(int32_t language, const std::string& path, std::map<std::string, std::string>* texts);
    // The same for a table already in memory.
    int32_t LoadFromText(int32_t language, const std::string& text,
                         std::map<std::string, std::string>* texts);
    void ReadLine(int row, std::vector<std::string>& cells) override;

    // Applied to every text before it is stored (the localisation service resolves its escapes
    // and replacements here). Identity when unset.
    void SetTextFilter(TextFilter filter) { _filter = std::move(filter); }

    int32_t GetLanguage() const { return _language; }
    int32_t GetColumn() const { return _column; }

    // Column of a language code in the table (2, English, for a language without its own column)
    // and the two-letter id expected in its header cell ("en" for an unknown code).
    static int32_t ColumnOfLanguage(int32_t language);
    static const char* IdOfLanguage(int32_t language);

  private:
    std::string _Filter(const std::string& text) const;

    bool _longest;
    int32_t _language = 0;
    int32_t _column = -1;
    std::map<std::string, std::string>* _texts = nullptr;
    TextFilter _filter;
};
