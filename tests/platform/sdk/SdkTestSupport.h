/*
 * Gives the SDK tests a temporary directory that lives as long as its object, and helpers that
 * read back what was written there. ReadJsonLines parses the text from ReadText line by line, and
 * CallsIn reduces the result to call names, so that a test can compare a whole sequence at once.
 */
#pragma once

#include <json/json.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A fresh directory, removed afterwards. Path ends with "/".
class SdkTempDir {
  public:
    SdkTempDir() {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string.
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-sdk-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        path = made ? std::string(made) + "/" : std::string();
    }
    ~SdkTempDir() {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // A copy would remove the directory while the other object still uses it.
    SdkTempDir(const SdkTempDir&) = delete;
    SdkTempDir& operator=(const SdkTempDir&) = delete;
    std::string path;
};

// A file that cannot be opened reads as empty text.
inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each line of a JSON-lines file, parsed; a line that is not one JSON object becomes null.
inline std::vector<Json::Value> ReadJsonLines(const std::string& path) {
    std::vector<Json::Value> values;
    std::istringstream lines(ReadText(path));
    std::string line;
    Json::CharReaderBuilder builder;
    while (std::getline(lines, line)) {
        Json::Value value;
        std::string errors;
        std::istringstream stream(line);
        if (!Json::parseFromStream(builder, stream, &value, &errors) || !value.isObject())
            value = Json::Value();
        // Bad lines are kept as null, so an index in the result is still the line's position in
        // the file.
        values.push_back(value);
    }
    return values;
}

// The "call" member of each line.
inline std::vector<std::string> CallsIn(const std::vector<Json::Value>& lines) {
    std::vector<std::string> calls;
    for (const Json::Value& line : lines)
        calls.push_back(line["call"].asString());
    return calls;
}
