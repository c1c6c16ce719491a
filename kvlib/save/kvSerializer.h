#pragma once

#include "kvlib/save/kvSerializable.h"

#include <json/json.h>

#include <string>

// Converts records to compact JSON text (members in ascending key order, one final line feed)
// and back.
class kvSerializer {
  public:
    static std::string Serialize(kvSerializable& record);
    // Never throws. False, with the record untouched, when the text does not parse or is not a
    // record of this kind (see IsRecordOf).
    static bool Unserialize(const std::string& text, kvSerializable& record);
    // Whether a parsed document is one this record could have written: an object whose members
    // hold values of their field's shape (a single value, or an array for containers). Keys the
    // document lacks are allowed (older saves lack fields added since), and so are keys the record
    // does not know when every key it knows is there (a newer writer); both at once mean a damaged
    // key name.
    static bool IsRecordOf(const Json::Value& root, const kvSerializable& record);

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
