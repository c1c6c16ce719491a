#pragma once
// What the online end-to-end runs share: the game's data, settings for one run of the program,
// the save record and the analytics files it leaves behind.
#include "QuarnProcess.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace e2e::online {

// The game's data directory of this build, or empty (the test then skips).
inline std::string dataDir() {
    const char* data = std::getenv("QUARN_DATA_DIR");
    if (!data || !std::filesystem::exists(std::string(data) + "/levels")) return "";
    return data;
}

inline Json::Value parse(const std::string& text) {
    Json::Value root;
    std::istringstream in(text);
    std::string errors;
    Json::CharReaderBuilder builder;
    EXPECT_TRUE(Json::parseFromStream(builder, in, &root, &errors)) << errors;
    return root;
}

inline std::string toolPath() {
    return (std::filesystem::path(QUARN_BINARY).parent_path() / "quarn-tool").string();
}

// quarn-tool with its arguments; its output goes to `out`.
inline bool runTool(const std::string& arguments, const std::string& out) {
    const std::string command = toolPath() + " " + arguments + " > " + out;
    return std::system(command.c_str()) == 0;
}

// The record of a save file, as quarn-tool save-show prints it; null when it is not valid.
inline Json::Value saveRecord(const std::string& saveFile, const TempDir& scratch) {
    const std::string out = scratch.file("record.json");
    if (!runTool("save-show " + saveFile, out)) return Json::Value();
    return parse(readFile(out));
}

// The bytes of the save block that holds `record`, as the game writes and hands to the cloud.
inline std::string saveBlock(const Json::Value& record, const TempDir& scratch) {
    writeFile(scratch.file("block.json"), Json::writeString(Json::StreamWriterBuilder(), record));
    // The tool writes a save file; the file is the block, scrambled, and scrambling undoes itself.
    EXPECT_TRUE(
        runTool("save-write " + scratch.file("block.json") + " " + scratch.file("block.sav"), "/dev/null"));
    EXPECT_TRUE(
        runTool("scramble " + scratch.file("block.sav") + " " + scratch.file("block.bin"), "/dev/null"));
    return readFile(scratch.file("block.bin"));
}

// The JSON lines of an analytics file. The files grow across runs; `fromLastCall` keeps only
// the lines from the last one with that "call" on (a run begins with Firebase's "create_app" and
// with GameAnalytics' "attach_platform").
inline std::vector<Json::Value> jsonLines(const std::string& file, const std::string& fromLastCall = "") {
    std::vector<Json::Value> lines;
    std::istringstream in(readFile(file));
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        Json::Value value = parse(line);
        if (!fromLastCall.empty() && value["call"].asString() == fromLastCall) lines.clear();
        lines.push_back(value);
    }
    return lines;
}

// Whether one of the lines has every member of `wanted` with the same value.
inline bool hasLine(const std::vector<Json::Value>& lines, const Json::Value& wanted) {
    for (const Json::Value& line : lines) {
        bool all = true;
        for (const std::string& key : wanted.getMemberNames())
            all = all && line[key] == wanted[key];
        if (all) return true;
    }
    return false;
}

// Sets an environment variable for the programs started while it lives.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : _name(name) {
        if (const char* before = std::getenv(name)) _before = before;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (_before) {
            setenv(_name, _before->c_str(), 1);
        } else {
            unsetenv(_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* _name;
    std::optional<std::string> _before;
};

} // namespace e2e::online
