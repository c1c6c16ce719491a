// CSV tables: the generic parser and the localisation table reader.
#include "kvlib/data/kvCSVParser.h"
#include "kvlib/data/kvTextCSVParser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

class CountingParser : public kvCSVParser {
  public:
    void ReadLine(int row, std::vector<std::string>& cells) override {
        if (row != rows || cells.empty()) {
            std::abort();
        }
        for (const std::string& cell : cells) {
            bytes += cell.size();
        }
        ++rows;
    }
    int rows = 0;
    size_t bytes = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    CountingParser parser;
    parser._Load(text);
    // Cells never hold more than the text: quotes, separators and carriage returns only vanish.
    if (parser.bytes > size) {
        std::abort();
    }
    for (int32_t language : {0, 2, 21, 99}) {
        for (bool longest : {false, true}) {
            std::map<std::string, std::string> texts;
            kvTextCSVParser table(longest);
            int32_t used = table.LoadFromText(language, text, &texts);
            if (used != language && used != 0) {
                std::abort();
            }
        }
    }
    return 0;
}
