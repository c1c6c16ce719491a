#pragma once

#include <map>
#include <string>
#include <vector>

namespace assets {

// The language codes of columns 2 and on of the localisation table, in column order.
extern const std::vector<std::string> LOC_LANGUAGES;

struct LocEntry {
    std::vector<std::string> cells; // whole row, cell 1 the id
    int line = 0;
    const std::string& Text(size_t column) const;
};

class LocTable {
  public:
    // Reads the table and records every rule it breaks (header layout, duplicate ids, malformed text,
    // unknown or nested tags, placeholders that differ between languages) in problems.
    void Load(const std::string& text, const std::string& file, std::vector<std::string>* problems);

    bool Has(const std::string& id) const { return _entries.count(id) != 0; }
    const LocEntry* Find(const std::string& id) const;
    const std::map<std::string, LocEntry>& Entries() const { return _entries; }
    static size_t Column(const std::string& language);

  private:
    void _CheckText(const std::string& id, const LocEntry& e, size_t column,
                    std::vector<std::string>* problems);

    std::string _file;
    std::map<std::string, LocEntry> _entries;
};

} // namespace assets
