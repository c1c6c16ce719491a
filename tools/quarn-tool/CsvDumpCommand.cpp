/*
 * Prints a CSV file as JSON, one array of strings per row: the command reads the whole file, hands
 * its text to a parser subclass, and the parser calls back with each row's cells, which go
 * straight to stdout.
 */
#include "tools/quarn-tool/Commands.h"
#include "tools/quarn-tool/ToolFiles.h"

#include "kvlib/data/kvCSVParser.h"

#include <json/json.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Prints every row as one JSON array of its cells.
class RowPrinter : public kvCSVParser {
  public:
    RowPrinter() {
        _writer["indentation"] = "";
        _writer["emitUTF8"] = true;
    }
    void ReadLine(int, std::vector<std::string>& cells) override {
        Json::Value row(Json::arrayValue);
        for (const std::string& cell : cells) {
            row.append(cell);
        }
        std::printf("%s\n", Json::writeString(_writer, row).c_str());
    }

  private:
    Json::StreamWriterBuilder _writer;
};

} // namespace

int RunCsvDumpCommand(int argc, char** argv) {
    if (argc != 2) {
        return ToolFiles::Usage("csv-dump", "csv-dump FILE");
    }
    std::vector<uint8_t> bytes;
    if (!ToolFiles::Read("csv-dump", argv[1], bytes)) {
        return 1;
    }
    RowPrinter printer;
    printer._Load(std::string(bytes.begin(), bytes.end()));
    return 0;
}
