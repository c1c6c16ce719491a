#include "kvlib/save/kvSerializer.h"

#include "kvlib/json/kvJsonReader.h"

#include "engine/core/Log.h"

#include <algorithm>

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

namespace {

// Appends the fields of `record` whose value in `object` no member of theirs can hold, as dotted
// paths under `prefix`.
void CollectMisshapen(const Json::Value& object, const kvSerializable& record, const std::string& prefix,
                      std::vector<std::string>& out) {
    for (const kvSerializableField& field : record.GetFields()) {
        const Json::Value& value = object[field.name];
        if (value.isNull()) continue;
        const std::string name = prefix + field.name;
        if (field.type == kvSerializableField::SERIALIZABLE) {
            const auto* nested = static_cast<const kvSerializable*>(field.MemberOf(&record));
            // A nested record without a field table writes itself its own way.
            if (!nested || nested->GetFields().empty()) continue;
            if (value.isObject()) {
                CollectMisshapen(value, *nested, name + ".", out);
            } else {
                out.push_back(name);
            }
        } else if (field.container == kvSerializableField::SINGLE ? value.isArray() || value.isObject()
                                                                  : !value.isArray()) {
            out.push_back(name);
        }
    }
}

} // namespace

std::vector<std::string> kvSerializer::MisshapenFields(const Json::Value& root,
                                                       const kvSerializable& record) {
    std::vector<std::string> names;
    if (root.isObject()) CollectMisshapen(root, record, "", names);
    return names;
}

bool kvSerializer::_HasRecordKeys(const Json::Value& root, const kvSerializable& record) {
    const std::vector<kvSerializableField>& fields = record.GetFields();
    // A record without a field table writes itself its own way; parsing is all we can ask.
    if (fields.empty()) return true;
    if (!root.isObject()) return false;
    bool foreignKey = false;
    for (auto member = root.begin(); member != root.end(); ++member) {
        const std::string name = member.name();
        foreignKey = foreignKey || std::none_of(fields.begin(), fields.end(),
                                                [&](const kvSerializableField& f) { return f.name == name; });
    }
    if (!foreignKey) return true;
    // Keys we do not know come from a newer writer, which writes every key we know; with one of
    // ours missing as well, a key was damaged.
    for (const kvSerializableField& field : fields) {
        if (!root.isMember(field.name)) return false;
    }
    return true;
}

bool kvSerializer::IsRecordOf(const Json::Value& root, const kvSerializable& record) {
    return _HasRecordKeys(root, record) && MisshapenFields(root, record).empty();
}

bool kvSerializer::Unserialize(const std::string& text, kvSerializable& record) {
    Json::Value root;
    std::string error;
    if (!kvJsonReader::Parse(text, root, &error)) {
        engine::log("unreadable record: %s", error.c_str());
        return false;
    }
    if (!_HasRecordKeys(root, record)) {
        engine::log("unreadable record: not the record expected");
        return false;
    }
    // One value of the wrong kind costs that field alone: its member keeps its value.
    for (const std::string& name : MisshapenFields(root, record))
        engine::log("record field %s holds a value of the wrong kind: left as it was", name.c_str());
    try {
        record.Unserialize(root);
    } catch (const std::exception& e) {
        engine::log("record partly read: %s", e.what());
    }
    return true;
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
