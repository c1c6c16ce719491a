#pragma once

#include "kvlib/save/kvSerializable.h"

#include <json/json.h>

#include <string>

// Converts records to compact JSON text (members in ascending key order, one final line feed)
// and back.
class kvSerializer {
  public:
    static std::string Serialize(kvSerializable& record);
    // Never fails and never throws: a text that does not parse leaves whatever the parser built
    // (often null), so scalars keep their values and containers end up empty.
    static void Unserialize(const std::string& text, kvSerializable& record);

    // The element conversion used inside containers (bool, float, double, int32_t, uint32_t,
    // std::string). Numbers, booleans and null convert between each other as JSON readers usually
    // do (reals truncate toward zero, null is 0, false or ""); a value that has no such
    // conversion (a string read as a number, an array, an object, a number out of range) gives
    // the element's zero value.
    template <typename T> static T BasicTypeUnserialize(const Json::Value& value);
};

template <> bool kvSerializer::BasicTypeUnserialize<bool>(const Json::Value& value);
template <> double kvSerializer::BasicTypeUnserialize<double>(const Json::Value& value);
template <> float kvSerializer::BasicTypeUnserialize<float>(const Json::Value& value);
template <> int32_t kvSerializer::BasicTypeUnserialize<int32_t>(const Json::Value& value);
template <> uint32_t kvSerializer::BasicTypeUnserialize<uint32_t>(const Json::Value& value);
template <> std::string kvSerializer::BasicTypeUnserialize<std::string>(const Json::Value& value);
