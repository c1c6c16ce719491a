/*
 * Converts save files to readable JSON and back, with two commands that mirror each other. Showing
 * unscrambles the block, checks its integrity, parses the record and prints it indented. Writing
 * parses the JSON, serializes it as a record, builds the block and scrambles it last. The
 * integrity data belongs to the unscrambled block, so the scrambling has to be the outermost step
 * in both directions.
 */
#include "tools/quarn-tool/Commands.h"
#include "tools/quarn-tool/ToolFiles.h"

#include "kvlib/data/kvGenerics.h"
#include "kvlib/json/kvJsonReader.h"
#include "kvlib/save/kvSave.h"
#include "kvlib/save/kvSaveRWWrapperFilename.h"
#include "kvlib/save/kvSerializable.h"
#include "kvlib/save/kvSerializer.h"

#include <json/json.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Any JSON object as a record, so save-write produces its text exactly as the game's records do.
class JsonRecord : public kvSerializable {
  public:
    explicit JsonRecord(Json::Value value) : _value(std::move(value)) {}
    // Replaces whatever out held with a copy of the whole value, so nothing is merged and the
    // record can be serialized again.
    void Serialize(Json::Value& out) override { out = _value; }

  private:
    Json::Value _value;
};

// Strict, for files that people write by hand.
bool ParseJson(const std::string& text, Json::Value& out, std::string& error) {
    return kvJsonReader::Parse(text, out, &error);
}

// The game's own reader, so the record shown is the record the game reads.
bool ParseSaveText(const std::string& text, Json::Value& out, std::string& error) {
    return kvJsonReader::Parse(text, out, &error);
}

// Keeps an error message to one line of output. Without a line break find gives npos and substr
// takes the whole text; a text that is empty or begins with a line break becomes "parse error".
std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    return line.empty() ? "parse error" : line;
}

} // namespace

int RunSaveShowCommand(int argc, char** argv) {
    if (argc != 2) {
        return ToolFiles::Usage("save-show", "save-show FILE");
    }
    const std::string file = argv[1];
    std::vector<uint8_t> block;
    if (!ToolFiles::Read("save-show", file, block, kvSaveRWWrapperFilename::MAX_FILE_SIZE)) {
        return 1;
    }
    kvGenerics::DecodeKV(block, KVFILE_SCRAMBLED);
    // Tested before the integrity check so that a short file gets a message with its size. A block
    // of exactly INTEGRITY_SIZE bytes goes on to that check.
    if (block.size() < kvSave::INTEGRITY_SIZE) {
        return ToolFiles::Fail("save-show", file,
                               "too short for a save block (" + std::to_string(block.size()) + " bytes)");
    }
    std::vector<uint8_t> data;
    if (!kvSave::_CheckIntegrity(block, &data)) {
        return ToolFiles::Fail("save-show", file,
                               "integrity check failed (damaged, or not a scrambled save file)");
    }
    std::string text(data.begin(), data.end());
    Json::Value root;
    std::string error;
    if (!ParseSaveText(text, root, error)) {
        return ToolFiles::Fail("save-show", file,
                               "integrity is valid but the record is not JSON: " + FirstLine(error));
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    writer["emitUTF8"] = true;
    std::printf("%s\n", Json::writeString(writer, root).c_str());
    return 0;
}

int RunSaveWriteCommand(int argc, char** argv) {
    if (argc != 3) {
        return ToolFiles::Usage("save-write", "save-write JSON OUT");
    }
    const std::string file = argv[1];
    std::vector<uint8_t> bytes;
    if (!ToolFiles::Read("save-write", file, bytes, kvSaveRWWrapperFilename::MAX_FILE_SIZE)) {
        return 1;
    }
    Json::Value root;
    std::string error;
    if (!ParseJson(std::string(bytes.begin(), bytes.end()), root, error)) {
        return ToolFiles::Fail("save-write", file, "not valid JSON: " + FirstLine(error));
    }
    // Valid JSON may also be an array or a plain number, such as [1]; anything but an object stops
    // here, before a block is built.
    if (!root.isObject()) {
        return ToolFiles::Fail("save-write", file, "a save record must be a JSON object");
    }
    JsonRecord record(root);
    std::vector<uint8_t> block = kvSave::MakeBlock(kvSerializer::Serialize(record));
    // Works on the block in place, so it must come after MakeBlock and directly before the write.
    kvGenerics::EncodeKV(block, KVFILE_SCRAMBLED);
    return ToolFiles::Write("save-write", argv[2], block) ? 0 : 1;
}
