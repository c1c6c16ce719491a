#pragma once

#include "kvlib/save/kvSerializableField.h"

#include <json/json.h>

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

template <typename T> struct kvSerializableType;
template <> struct kvSerializableType<bool> {
    static constexpr kvSerializableField::Type VALUE = kvSerializableField::BOOL;
};
template <> struct kvSerializableType<double> {
    static constexpr kvSerializableField::Type VALUE = kvSerializableField::DOUBLE;
};
template <> struct kvSerializableType<float> {
    static constexpr kvSerializableField::Type VALUE = kvSerializableField::FLOAT;
};
template <> struct kvSerializableType<int32_t> {
    static constexpr kvSerializableField::Type VALUE = kvSerializableField::INT;
};
template <> struct kvSerializableType<uint32_t> {
    static constexpr kvSerializableField::Type VALUE = kvSerializableField::UINT;
};
template <> struct kvSerializableType<std::string> {
    static constexpr kvSerializableField::Type VALUE = kvSerializableField::STRING;
};

// Base of every persistent record. A record's constructor registers its members by JSON key;
// the base then writes the record as a JSON object and reads it back, tolerantly: a missing or
// ill-typed key leaves a scalar as it was, containers are emptied before they are read.
// Records are values: copying one copies its field table, which holds offsets, not addresses.
class kvSerializable {
  public:
    kvSerializable() = default;
    kvSerializable(const kvSerializable&) = default;
    kvSerializable& operator=(const kvSerializable&) = default;
    kvSerializable(kvSerializable&&) = default;
    kvSerializable& operator=(kvSerializable&&) = default;
    virtual ~kvSerializable() = default;

    virtual void Serialize(Json::Value& out);
    virtual void Unserialize(Json::Value& in);

    const std::vector<kvSerializableField>& GetFields() const { return _fields; }

  protected:
    void _AddField(const std::string& name, bool& member) { _Add(name, &member, kvSerializableField::BOOL); }
    void _AddField(const std::string& name, double& member) {
        _Add(name, &member, kvSerializableField::DOUBLE);
    }
    void _AddField(const std::string& name, float& member) {
        _Add(name, &member, kvSerializableField::FLOAT);
    }
    void _AddField(const std::string& name, int32_t& member) {
        _Add(name, &member, kvSerializableField::INT);
    }
    void _AddField(const std::string& name, uint32_t& member) {
        _Add(name, &member, kvSerializableField::UINT);
    }
    void _AddField(const std::string& name, std::string& member) {
        _Add(name, &member, kvSerializableField::STRING);
    }
    template <typename T> void _AddField(const std::string& name, std::vector<T>& member) {
        _Add(name, &member, kvSerializableType<T>::VALUE, kvSerializableField::VECTOR);
    }
    template <typename T> void _AddField(const std::string& name, std::list<T>& member) {
        _Add(name, &member, kvSerializableType<T>::VALUE, kvSerializableField::LIST);
    }
    template <typename T> void _AddField(const std::string& name, std::map<int32_t, T>& member) {
        _Add(name, &member, kvSerializableType<T>::VALUE, kvSerializableField::MAP_INT);
    }
    template <typename T> void _AddField(const std::string& name, std::map<std::string, T>& member) {
        _Add(name, &member, kvSerializableType<T>::VALUE, kvSerializableField::MAP_STRING);
    }
    // A nested record (including a kvContainerSerializable or a kvEncryptedInt) held by value.
    void _AddField(const std::string& name, kvSerializable& member) {
        _Add(name, &member, kvSerializableField::SERIALIZABLE);
    }
    // A separately owned record, kept by address.
    void _AddExternalField(const std::string& name, kvSerializable* other);

  private:
    void _Add(const std::string& name, const void* member, kvSerializableField::Type type,
              kvSerializableField::Container container = kvSerializableField::SINGLE);

    std::vector<kvSerializableField> _fields;
};
