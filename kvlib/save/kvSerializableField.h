#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>

// One registered member of a kvSerializable: its JSON key and where it lies in the record (a byte
// offset, so a copied record's table stays valid), or, for an external field, the other record.
struct kvSerializableField {
    enum Type : int32_t { BOOL = 0, DOUBLE = 1, FLOAT = 2, INT = 3, UINT = 4, STRING = 5, SERIALIZABLE = 6 };
    enum Container : int32_t { SINGLE = 0, VECTOR = 1, LIST = 2, MAP_INT = 3, MAP_STRING = 4 };

    std::string name;
    int64_t location = 0;
    Type type = BOOL;
    Container container = SINGLE;
    bool external = false;

    // `record` is the owning kvSerializable; `out` / `in` its JSON object.
    void Serialize(void* record, Json::Value& out) const;
    void Unserialize(void* record, Json::Value& in) const;
    // Where the member lies in `record` (for an external field, the other record).
    const void* MemberOf(const void* record) const { return _Member(const_cast<void*>(record)); }

  private:
    bool _IsSupported() const;
    void* _Member(void* record) const;
};
