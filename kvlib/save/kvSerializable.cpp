/*
 * Drives reading and writing from a table of fields that the record's constructor fills. Serialize
 * and Unserialize walk it in registration order and give each field this record's address, from
 * which it finds its member.
 */
#include "kvlib/save/kvSerializable.h"

#include "engine/core/Log.h"

#include <cstdint>

void kvSerializable::Serialize(Json::Value& out) {
    // String keys fit only an object or null, so other values are dropped; an object passed in
    // keeps its unrelated keys.
    if (!out.isObject() && !out.isNull()) {
        out = Json::Value();
    }
    for (const kvSerializableField& field : _fields) {
        field.Serialize(this, out);
    }
}

void kvSerializable::Unserialize(Json::Value& in) {
    for (const kvSerializableField& field : _fields) {
        field.Unserialize(this, in);
    }
}

void kvSerializable::_Add(const std::string& name, const void* member, kvSerializableField::Type type,
                          kvSerializableField::Container container) {
    kvSerializableField field;
    field.name = name;
    // A member 40 bytes past this is stored as 40, so a copied record's table leads to the copy's
    // own members.
    field.location =
        static_cast<int64_t>(reinterpret_cast<intptr_t>(member) - reinterpret_cast<intptr_t>(this));
    field.type = type;
    field.container = container;
    _fields.push_back(std::move(field));
}

void kvSerializable::_AddExternalField(const std::string& name, kvSerializable* other) {
    if (!other) {
        engine::log("invalid external field");
    }
    kvSerializableField field;
    field.name = name;
    // Here the location is a full address, marked by external. Copies of this record therefore
    // share the other record, which must outlive them all.
    field.location = static_cast<int64_t>(reinterpret_cast<intptr_t>(other));
    field.type = kvSerializableField::SERIALIZABLE;
    field.container = kvSerializableField::SINGLE;
    field.external = true;
    _fields.push_back(std::move(field));
}
