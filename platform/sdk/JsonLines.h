#pragma once

#include <json/json.h>

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace platform {

// One JSON object on one line, keys in the order they were added (readers see the calls the way
// they were made).
class JsonLine {
  public:
    JsonLine& add(const std::string& key, const std::string& text);
    JsonLine& add(const std::string& key, const char* text) { return add(key, std::string(text)); }
    JsonLine& add(const std::string& key, int64_t number);
    JsonLine& add(const std::string& key, int number) { return add(key, int64_t{number}); }
    JsonLine& add(const std::string& key, double number);
    JsonLine& add(const std::string& key, bool flag);
    JsonLine& add(const std::string& key, const Json::Value& value);
    // A value that is already JSON (an object or array built with another JsonLine).
    JsonLine& addEncoded(const std::string& key, const std::string& json);

    std::string str() const { return "{" + _body + "}"; }
    bool empty() const { return _body.empty(); }

    // Compact JSON of one value, UTF-8 kept as it is.
    static std::string encode(const Json::Value& value);

  private:
    std::string _body;
};

// A file that JSON lines are appended to, flushed line by line so that a crash loses nothing
// written before it. Safe from any thread.
class JsonLinesFile {
  public:
    explicit JsonLinesFile(std::string path);
    ~JsonLinesFile();
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    // False (logged once) when the file cannot be written.
    bool append(const JsonLine& line);
    const std::string& path() const { return _path; }

  private:
    std::string _path;
    std::mutex _mutex;
    std::FILE* _file = nullptr;
    bool _failed = false;
};

} // namespace platform
