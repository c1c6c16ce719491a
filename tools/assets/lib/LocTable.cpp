/*
 * Parses the localisation CSV into entries keyed by id and collects broken rules as messages, so
 * that one run can report many. Load checks the header, then stores the rows and passes their
 * non-empty language cells to _CheckText, which compares a translation with the English cell of
 * the same row. A row with faulty text is still stored, but a row that repeats an id is dropped.
 * Language i of LOC_LANGUAGES belongs to column i + 2, an offset on which the header check, Column
 * and the messages rely.
 */
#include "tools/assets/lib/LocTable.h"

#include "tools/assets/lib/CsvTable.h"
#include "tools/assets/lib/Utf8.h"

#include <algorithm>
#include <regex>
#include <set>

namespace assets {

// English must stay first: column 2 is the reference text for the placeholder checks.
const std::vector<std::string> LOC_LANGUAGES = {"en", "fr", "it", "de", "es", "pt", "ru", "ja",
                                                "zh", "ko", "nl", "tr", "no", "da", "pl", "th"};

namespace {

// Counted in bytes, not characters: 512 Cyrillic letters take 1024 bytes in UTF-8 and exceed the
// limit.
const size_t MAX_CELL_BYTES = 1023;
const std::set<std::string> SPAN_OPEN = {"hint", "role", "helper", "error"};
const std::set<std::string> ICONS = {"iconhint", "iconok", "iconnok", "gpgupload", "iconach", "iconlead"};
const std::set<std::string> PLACEHOLDERS = {"hours", "minutes", "levels"};

// As a multiset: a language may reorder the arguments when the code does too (day_mon).
std::multiset<std::string> PrintfSpecs(const std::string& text) {
    std::multiset<std::string> specs;
    // The final class includes % so that an escaped %% is consumed whole. Otherwise the second %
    // of "100%% done" would match as "% d", since a space is a valid flag.
    static const std::regex spec("%[-+ 0#]*[0-9]*(\\.[0-9]+)?[dsifux%]");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), spec); it != std::sregex_iterator(); ++it)
        if (it->str() != "%%") specs.insert(it->str());
    return specs;
}

// Keeps repeats, so a translation must use a placeholder as many times as the English text does.
std::multiset<std::string> TagPlaceholders(const std::string& text) {
    std::multiset<std::string> out;
    static const std::regex tag("<([a-z]+)>");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), tag); it != std::sregex_iterator(); ++it)
        if (PLACEHOLDERS.count((*it)[1].str())) out.insert((*it)[1].str());
    return out;
}

} // namespace

// A row shorter than the header reads as empty text in its missing columns. The static string
// keeps the returned reference valid after the call.
const std::string& LocEntry::Text(size_t column) const {
    static const std::string empty;
    return column < cells.size() ? cells[column] : empty;
}

// Returns 0 for an unknown code, which cannot be mistaken for a language because those start at 2.
// "fr" has index 1 and gives column 3.
size_t LocTable::Column(const std::string& language) {
    auto it = std::find(LOC_LANGUAGES.begin(), LOC_LANGUAGES.end(), language);
    return it == LOC_LANGUAGES.end() ? 0 : static_cast<size_t>(it - LOC_LANGUAGES.begin()) + 2;
}

// The pointer leads into _entries, and adding further entries to a std::map does not move it.
const LocEntry* LocTable::Find(const std::string& id) const {
    auto it = _entries.find(id);
    return it == _entries.end() ? nullptr : &it->second;
}

// Entries from an earlier call are kept, and their ids count as repeats here.
void LocTable::Load(const std::string& text, const std::string& file, std::vector<std::string>* problems) {
    _file = file;
    std::vector<CsvRow> rows = ParseCsv(text);
    if (rows.empty()) {
        problems->push_back(file + ": empty table");
        return;
    }
    const CsvRow& header = rows[0];
    // A wrong header cell is reported but does not stop the load; the rows are still read by
    // position.
    for (size_t i = 0; i < LOC_LANGUAGES.size(); ++i) {
        const size_t col = i + 2;
        const std::string got = col < header.cells.size() ? header.cells[col] : "";
        if (got != LOC_LANGUAGES[i])
            problems->push_back(file + ":1: header cell " + std::to_string(col) + " is '" + got +
                                "', expected '" + LOC_LANGUAGES[i] + "'");
    }
    for (size_t r = 1; r < rows.size(); ++r) {
        const CsvRow& row = rows[r];
        // Rows without an id are passed over without a message.
        if (row.cells.size() < 2 || row.cells[1].empty()) continue;
        const std::string& id = row.cells[1];
        if (row.cells.size() > LOC_LANGUAGES.size() + 2)
            problems->push_back(file + ":" + std::to_string(row.line) + ": '" + id + "' has " +
                                std::to_string(row.cells.size()) + " cells, more than the header");
        if (auto it = _entries.find(id); it != _entries.end()) {
            problems->push_back(file + ":" + std::to_string(row.line) + ": id '" + id + "' repeats line " +
                                std::to_string(it->second.line));
            continue;
        }
        // The cells are copied, so id, which refers into row, stays valid when e is moved into the
        // map.
        LocEntry e{row.cells, row.line};
        // An empty cell is not checked, so a missing translation is not reported.
        for (size_t col = 2; col < e.cells.size(); ++col)
            if (!e.cells[col].empty()) _CheckText(id, e, col, problems);
        _entries[id] = std::move(e);
    }
}

void LocTable::_CheckText(const std::string& id, const LocEntry& e, size_t column,
                          std::vector<std::string>* problems) {
    const std::string& text = e.cells[column];
    const std::string where =
        _file + ":" + std::to_string(e.line) + ": '" + id + "' (" + LOC_LANGUAGES[column - 2] + "): ";
    std::vector<uint32_t> cps;
    size_t bad = 0;
    if (!DecodeUtf8(text, &cps, &bad))
        problems->push_back(where + "invalid UTF-8 at byte " + std::to_string(bad));
    if (text.size() > MAX_CELL_BYTES)
        problems->push_back(where + "longer than " + std::to_string(MAX_CELL_BYTES) + " bytes");
    if (text.find("\\n") != std::string::npos)
        problems->push_back(where +
                            "holds a literal \\n; line breaks must be real line feeds in a quoted cell");
    // c_str() read as a C string ends at the first NUL, so the rebuilt string differs if the text
    // holds one.
    if (text != std::string(text.c_str())) problems->push_back(where + "holds a NUL byte");

    // Tags: spans open and close in pairs without nesting; icons stand outside spans.
    static const std::regex tag("<(/?)([a-z]+)>");
    // Name of the span now open, or empty outside spans. After an error the latest tag still sets
    // the state, so the scan can go on: "<hint>a<role>b</role>" is reported once for nesting and
    // not again as unclosed.
    std::string open;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), tag); it != std::sregex_iterator(); ++it) {
        const bool closing = !(*it)[1].str().empty();
        const std::string name = (*it)[2].str();
        if (!closing && SPAN_OPEN.count(name)) {
            if (!open.empty())
                problems->push_back(where + "<" + name + "> inside <" + open + ">: colour spans do not nest");
            open = name;
        } else if (closing && SPAN_OPEN.count(name)) {
            if (open != name) problems->push_back(where + "</" + name + "> without its opening tag");
            open.clear();
        } else if (!closing && ICONS.count(name)) {
            if (!open.empty())
                problems->push_back(where + "icon <" + name + "> inside <" + open + ">: spans do not nest");
        } else if (!closing && PLACEHOLDERS.count(name)) {
        } else {
            // Closing forms of icons and placeholders, such as </iconok>, also end up here.
            problems->push_back(where + "unknown tag " + it->str());
        }
    }
    if (!open.empty()) problems->push_back(where + "<" + open + "> is never closed");

    // English is not compared with itself, and an empty English cell gives nothing to compare
    // with. For English "%d of %d", a translation with a single %d is reported because the
    // multisets differ in size.
    if (column != 2 && !e.Text(2).empty()) {
        if (PrintfSpecs(text) != PrintfSpecs(e.Text(2)))
            problems->push_back(where + "printf placeholders differ from the English text");
        if (TagPlaceholders(text) != TagPlaceholders(e.Text(2)))
            problems->push_back(where + "<...> placeholders differ from the English text");
    }
}

} // namespace assets
