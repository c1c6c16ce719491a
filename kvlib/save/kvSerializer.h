#pragma once

#include "kvlib/save/kvSerializable.h"

#include <json/json.h>

#include <string>
#include <vector>

// Converts records to compact JSON text (members in ascending key order, one final line feed)
// and back.
class kvSerializer {
  public:
    static std::string Serialize(kvSerializable& record);
    // Never throws. False, with the record untouched, when the text does not parse or its keys
    // are not this record's (see IsRecordOf). A field whose value has the wrong shape (see
    // MisshapenFields) is logged by name and keeps its value; the other fields are read.
    static bool Unserialize(const std::string& text, kvSerializable& record);
    // Whether a parsed document is one this record could have written: an object whose members
    // hold values of their field's shape (a single value, or an array for containers; an object
    // for nested records, looked into). Keys the document lacks are allowed (older saves lack
    // fields added since), and so are keys the record does not know when every key it knows is
    // there (a newer writer); both at once mean a damaged key name.
    static bool IsRecordOf(const Json::Value& root, const kvSerializable& record);
    // The fields, as dotted paths ("daily.Streak"), whose value no member of theirs can hold: an
    // array or an object for a single value, anything but an array for a container, anything but
    // an object for a nested record with fields. Null counts as missing.
    static std::vector<std::string> MisshapenFields(const Json::Value& root, const kvSerializable& record);

    // The element conversion used inside containers (bool, float, double, int32_t, uint32_t,
    // std::string). Numbers, booleans and null convert between each other as JSON readers usually
    // do (reals truncate toward zero, null is 0, false or ""); a value that has no such
    // conversion (a string read as a number, an array, an object, a number out of range) gives
    // the element's zero value.
    template <typename T> static T BasicTypeUnserialize(const Json::Value& value);

  private:
    // An object (for a record with fields) whose keys are the record's, as IsRecordOf says.
    static bool _HasRecordKeys(const Json::Value& root, const kvSerializable& record);
};

template <> bool kvSerializer::BasicTypeUnserialize<bool>(const Json::Value& value);
template <> double kvSerializer::BasicTypeUnserialize<double>(const Json::Value& value);
template <> float kvSerializer::BasicTypeUnserialize<float>(const Json::Value& value);
template <> int32_t kvSerializer::BasicTypeUnserialize<int32_t>(const Json::Value& value);
template <> uint32_t kvSerializer::BasicTypeUnserialize<uint32_t>(const Json::Value& value);
template <> std::string kvSerializer::BasicTypeUnserialize<std::string>(const Json::Value& value);
