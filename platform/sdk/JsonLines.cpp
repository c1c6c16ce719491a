#include "platform/sdk/JsonLines.h"

#include "engine/core/Log.h"

namespace platform {

std::string JsonLine::encode(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

JsonLine& JsonLine::addEncoded(const std::string& key, const std::string& json) {
    if (!_body.empty()) _body += ",";
    _body += encode(Json::Value(key)) + ":" + json;
    return *this;
}

JsonLine& JsonLine::add(const std::string& key, const std::string& text) {
    return add(key, Json::Value(text));
}

JsonLine& JsonLine::add(const std::string& key, int64_t number) {
    return add(key, Json::Value(static_cast<Json::Int64>(number)));
}

JsonLine& JsonLine::add(const std::string& key, double number) {
    return add(key, Json::Value(number));
}

JsonLine& JsonLine::add(const std::string& key, bool flag) {
    return add(key, Json::Value(flag));
}

JsonLine& JsonLine::add(const std::string& key, const Json::Value& value) {
    return addEncoded(key, encode(value));
}

JsonLinesFile::JsonLinesFile(std::string path) : _path(std::move(path)) {}

JsonLinesFile::~JsonLinesFile() {
    if (_file) std::fclose(_file);
}

bool JsonLinesFile::append(const JsonLine& line) {
    std::lock_guard lock(_mutex);
    if (!_file && !_failed) {
        _file = std::fopen(_path.c_str(), "a");
        if (!_file) {
            _failed = true;
            engine::log("cannot write %s", _path.c_str());
        }
    }
    if (!_file) return false;
    std::string text = line.str() + "\n";
    bool ok = std::fwrite(text.data(), 1, text.size(), _file) == text.size();
    return std::fflush(_file) == 0 && ok;
}

} // namespace platform
