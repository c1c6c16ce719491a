#include "kvlib/save/kvSerializer.h"

#include "engine/core/Log.h"

#include <cfloat>
#include <cmath>
#include <exception>
#include <limits>

namespace {

// Within range, a real truncates toward zero; beyond it (or NaN) there is no conversion.
template <typename T> bool RealToInteger(double real, T& out) {
    double truncated = std::trunc(real);
    if (!(truncated >= static_cast<double>(std::numeric_limits<T>::min()) &&
          truncated <= static_cast<double>(std::numeric_limits<T>::max()))) {
        return false;
    }
    out = static_cast<T>(truncated);
    return true;
}

} // namespace

std::string kvSerializer::Serialize(kvSerializable& record) {
    Json::Value root;
    record.Serialize(root);
    Json::FastWriter writer;
    return writer.write(root);
}

void kvSerializer::Unserialize(const std::string& text, kvSerializable& record) {
    Json::Value root;
    try {
        Json::Reader reader;
        reader.parse(text, root, true);
    } catch (const std::exception& e) {
        // The parser gives up on pathological input (e.g. nesting too deep): read as nothing.
        engine::log("unreadable record: %s", e.what());
        root = Json::Value();
    }
    try {
        record.Unserialize(root);
    } catch (const std::exception& e) {
        engine::log("record partly read: %s", e.what());
    }
}

template <> bool kvSerializer::BasicTypeUnserialize<bool>(const Json::Value& value) {
    switch (value.type()) {
    case Json::booleanValue:
        return value.asBool();
    case Json::intValue:
        return value.asLargestInt() != 0;
    case Json::uintValue:
        return value.asLargestUInt() != 0;
    case Json::realValue:
        return value.asDouble() != 0.0;
    default:
        return false;
    }
}

template <> double kvSerializer::BasicTypeUnserialize<double>(const Json::Value& value) {
    switch (value.type()) {
    case Json::booleanValue:
        return value.asBool() ? 1.0 : 0.0;
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
        return value.asDouble();
    default:
        return 0.0;
    }
}

template <> float kvSerializer::BasicTypeUnserialize<float>(const Json::Value& value) {
    double real = BasicTypeUnserialize<double>(value);
    // Narrowing saturates: an infinite float would be written back as a number no reader accepts.
    if (real > FLT_MAX) {
        return FLT_MAX;
    }
    if (real < -FLT_MAX) {
        return -FLT_MAX;
    }
    return static_cast<float>(real);
}

template <> int32_t kvSerializer::BasicTypeUnserialize<int32_t>(const Json::Value& value) {
    int32_t result = 0;
    switch (value.type()) {
    case Json::booleanValue:
        return value.asBool() ? 1 : 0;
    case Json::intValue:
    case Json::uintValue:
        return value.isInt() ? value.asInt() : 0;
    case Json::realValue:
        return RealToInteger(value.asDouble(), result) ? result : 0;
    default:
        return 0;
    }
}

template <> uint32_t kvSerializer::BasicTypeUnserialize<uint32_t>(const Json::Value& value) {
    uint32_t result = 0;
    switch (value.type()) {
    case Json::booleanValue:
        return value.asBool() ? 1u : 0u;
    case Json::intValue:
    case Json::uintValue:
        return value.isUInt() ? value.asUInt() : 0u;
    case Json::realValue:
        return RealToInteger(value.asDouble(), result) ? result : 0u;
    default:
        return 0u;
    }
}

template <> std::string kvSerializer::BasicTypeUnserialize<std::string>(const Json::Value& value) {
    switch (value.type()) {
    case Json::stringValue:
    case Json::booleanValue:
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
        return value.asString();
    default:
        return std::string();
    }
}
