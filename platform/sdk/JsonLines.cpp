/*
 * Builds JSON objects one member at a time as text and appends them to a file, one per line. The
 * add overloads all end in addEncoded, the one place that writes separators and keys. The file is
 * opened at the first append, and its own lock keeps lines from different threads whole.
 */
#include "platform/sdk/JsonLines.h"

#include "engine/core/Log.h"

#include <string_view>

namespace platform {

namespace {

// Texts, whole numbers and flags are written here as the JSON library writes them: every line the
// stand-ins record has several, and the library's writer (a builder and a string stream for each
// value) made them cost tens of thousands of instructions each.
void appendQuoted(std::string& out, std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += HEX[(c >> 4) & 0xf];
                out += HEX[c & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

const Json::StreamWriterBuilder& compactWriter() {
    static const Json::StreamWriterBuilder builder = [] {
        Json::StreamWriterBuilder made;
        // Without indentation the writer emits no line breaks, which keeps an array or object on
        // its single line.
        made["indentation"] = "";
        made["emitUTF8"] = true;
        return made;
    }();
    return builder;
}

} // namespace

std::string JsonLine::encode(const Json::Value& value) {
    switch (value.type()) {
    case Json::nullValue:
        return "null";
    case Json::booleanValue:
        return value.asBool() ? "true" : "false";
    case Json::intValue:
        return std::to_string(value.asLargestInt());
    case Json::uintValue:
        return std::to_string(value.asLargestUInt());
    case Json::stringValue: {
        const char* begin = nullptr;
        const char* end = nullptr;
        // Taking both ends of the text, not a C string, preserves embedded zero characters.
        value.getString(&begin, &end);
        std::string out;
        appendQuoted(out, std::string_view(begin, static_cast<size_t>(end - begin)));
        return out;
    }
    // Floating numbers, arrays and objects are left to the library's writer.
    default:
        return Json::writeString(compactWriter(), value);
    }
}

JsonLine& JsonLine::addEncoded(const std::string& key, const std::string& json) {
    // A comma precedes every member but the first, giving "a":1,"b":2. The key is escaped but json
    // is inserted as it stands, so it must already be valid JSON.
    if (!_body.empty()) _body += ",";
    appendQuoted(_body, key);
    _body += ':';
    _body += json;
    return *this;
}

JsonLine& JsonLine::add(const std::string& key, const std::string& text) {
    return add(key, Json::Value(text));
}

JsonLine& JsonLine::add(const std::string& key, int64_t number) {
    return addEncoded(key, std::to_string(number));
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
    // A failed open is remembered, so it is logged once and later appends return false without
    // trying again.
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
    // Flushing after each line hands it to the system at once, so it survives a later crash of the
    // program. The flush runs even after a short write.
    return std::fflush(_file) == 0 && ok;
}

} // namespace platform
