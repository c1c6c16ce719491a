/*
 * Moves one registered member between its place in memory and its JSON slot, knowing it only by
 * name, type tag, container tag and location. Both directions screen the tags, turn the location
 * into a pointer, find the slot by name, then switch on type and on container to reach a typed
 * cast. Single values demand a matching JSON kind, while container elements are converted more
 * loosely through BasicTypeUnserialize. A nested record gets the slot and handles its own JSON
 * there. Nothing but a constant null is kept between calls.
 */
#include "kvlib/save/kvSerializableField.h"

#include "kvlib/save/kvSerializable.h"
#include "kvlib/save/kvSerializer.h"

#include "engine/core/Log.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace {

Json::Value ToJson(bool v) {
    return Json::Value(v);
}
Json::Value ToJson(double v) {
    return Json::Value(v);
}
// Widening to double is exact, so narrowing the stored double again gives the same float.
Json::Value ToJson(float v) {
    return Json::Value(static_cast<double>(v));
}
Json::Value ToJson(int32_t v) {
    return Json::Value(static_cast<Json::Int>(v));
}
Json::Value ToJson(uint32_t v) {
    return Json::Value(static_cast<Json::UInt>(v));
}
Json::Value ToJson(const std::string& v) {
    return Json::Value(v);
}

// Single values are set only from a slot of the right kind; anything else keeps the member.
bool ReadSingle(const Json::Value& slot, bool& out) {
    if (!slot.isBool()) {
        return false;
    }
    out = slot.asBool();
    return true;
}
// Booleans do not count: true is refused for a single number, although inside a container it
// converts to 1.
bool IsNumber(const Json::Value& slot) {
    Json::ValueType type = slot.type();
    return type == Json::intValue || type == Json::uintValue || type == Json::realValue;
}
bool ReadSingle(const Json::Value& slot, double& out) {
    if (!IsNumber(slot)) {
        return false;
    }
    out = slot.asDouble();
    return true;
}
// Goes through the container conversion because that one saturates: 1e300 becomes FLT_MAX instead
// of infinity.
bool ReadSingle(const Json::Value& slot, float& out) {
    if (!IsNumber(slot)) {
        return false;
    }
    out = kvSerializer::BasicTypeUnserialize<float>(slot);
    return true;
}
bool ReadSingle(const Json::Value& slot, int32_t& out) {
    // isInt: any number whose value is integral and fits in 32 signed bits (5.0 yes, 5.5 no).
    if (!IsNumber(slot) || !slot.isInt()) {
        return false;
    }
    out = slot.asInt();
    return true;
}
// -1 and 5.5 are refused, while 4294967295 is accepted here and refused by the int32_t overload.
bool ReadSingle(const Json::Value& slot, uint32_t& out) {
    if (!IsNumber(slot) || !slot.isUInt()) {
        return false;
    }
    out = slot.asUInt();
    return true;
}
bool ReadSingle(const Json::Value& slot, std::string& out) {
    if (!slot.isString()) {
        return false;
    }
    out = slot.asString();
    return true;
}

// One null for the whole run, so references to it stay valid after the call that handed them out.
const Json::Value& NullValue() {
    static const Json::Value null;
    return null;
}

// Member lookup that never throws: a slot that is not an object has no members.
const Json::Value* FindMember(const Json::Value& object, const std::string& name) {
    if (!object.isObject()) {
        return nullptr;
    }
    // The result points into `object`, so it is good only while that object lives and keeps the
    // member. The length is passed along, so a name holding a zero byte is matched whole.
    return object.find(name.data(), name.data() + name.size());
}

const Json::Value& MemberOrNull(const Json::Value& object, const char* name) {
    const Json::Value* found = FindMember(object, name);
    return found ? *found : NullValue();
}

template <typename Sequence> void WriteSequence(const Sequence& sequence, Json::Value& slot) {
    slot = Json::Value(Json::arrayValue);
    for (auto&& element : sequence) {
        // std::vector<bool> packs its elements and need not yield real bool references; auto&&
        // binds to whatever comes, and the cast settles which ToJson overload is chosen.
        slot.append(ToJson(static_cast<typename Sequence::value_type>(element)));
    }
}

// A map becomes an array of pairs in ascending key order, as JSON member names could not hold
// integer keys as numbers: {7: 2.5} is written as [{"key":7,"value":2.5}], an empty map as [].
template <typename Map> void WriteMap(const Map& map, Json::Value& slot) {
    slot = Json::Value(Json::arrayValue);
    for (const auto& [key, value] : map) {
        Json::Value entry(Json::objectValue);
        entry["key"] = ToJson(key);
        entry["value"] = ToJson(value);
        slot.append(std::move(entry));
    }
}

template <typename Sequence> void ReadSequence(const Json::Value& slot, Sequence& sequence) {
    sequence.clear();
    if (!slot.isArray()) {
        return;
    }
    for (const Json::Value& element : slot) {
        // An element that has no conversion still takes its place as a zero value, so later
        // elements keep their index: [1,"x",3] read as int32_t gives 1, 0, 3.
        sequence.push_back(kvSerializer::BasicTypeUnserialize<typename Sequence::value_type>(element));
    }
}

template <typename Map> void ReadMap(const Json::Value& slot, Map& map) {
    map.clear();
    if (!slot.isArray()) {
        return;
    }
    for (const Json::Value& element : slot) {
        auto key = kvSerializer::BasicTypeUnserialize<typename Map::key_type>(MemberOrNull(element, "key"));
        auto value =
            kvSerializer::BasicTypeUnserialize<typename Map::mapped_type>(MemberOrNull(element, "value"));
        // With duplicate keys the last entry wins: values 1 and then 2 under key 3 leave {3: 2}.
        map.insert_or_assign(std::move(key), std::move(value));
    }
}

// The void pointer carries no type, so the casts are right only if the registered tags match the
// member's declaration exactly; a std::list registered as VECTOR would be undefined behaviour.
// There is no default case because _IsSupported has already refused other container values.
template <typename T>
void WriteMember(void* member, kvSerializableField::Container container, Json::Value& slot) {
    switch (container) {
    case kvSerializableField::SINGLE:
        slot = ToJson(*static_cast<T*>(member));
        break;
    case kvSerializableField::VECTOR:
        WriteSequence(*static_cast<std::vector<T>*>(member), slot);
        break;
    case kvSerializableField::LIST:
        WriteSequence(*static_cast<std::list<T>*>(member), slot);
        break;
    case kvSerializableField::MAP_INT:
        WriteMap(*static_cast<std::map<int32_t, T>*>(member), slot);
        break;
    case kvSerializableField::MAP_STRING:
        WriteMap(*static_cast<std::map<std::string, T>*>(member), slot);
        break;
    }
}

template <typename T>
void ReadMember(void* member, kvSerializableField::Container container, const Json::Value& slot) {
    switch (container) {
    case kvSerializableField::SINGLE:
        // The result may be dropped: on false the member has not been touched.
        ReadSingle(slot, *static_cast<T*>(member));
        break;
    case kvSerializableField::VECTOR:
        ReadSequence(slot, *static_cast<std::vector<T>*>(member));
        break;
    case kvSerializableField::LIST:
        ReadSequence(slot, *static_cast<std::list<T>*>(member));
        break;
    case kvSerializableField::MAP_INT:
        ReadMap(slot, *static_cast<std::map<int32_t, T>*>(member));
        break;
    case kvSerializableField::MAP_STRING:
        ReadMap(slot, *static_cast<std::map<std::string, T>*>(member));
        break;
    }
}

} // namespace

// The enums have a fixed int32_t base and can hold values outside their enumerators, hence the
// range checks. These rely on BOOL and SERIALIZABLE, and SINGLE and MAP_STRING, being the first
// and last enumerators without gaps.
bool kvSerializableField::_IsSupported() const {
    if (type < BOOL || type > SERIALIZABLE) {
        engine::log("Unsupported type %d", static_cast<int>(type));
        return false;
    }
    // Nested records are taken only as single members, since the read and write switches cast them
    // straight to kvSerializable.
    bool containerOk =
        type == SERIALIZABLE ? container == SINGLE : container >= SINGLE && container <= MAP_STRING;
    if (!containerOk) {
        engine::log("Unsupported container %d", static_cast<int>(container));
        return false;
    }
    return true;
}

// For an external field the location is an absolute address and `record` is ignored; otherwise it
// is a byte offset, so a record at 0x1000 with location 24 gives 0x1018. An external location of 0
// gives null, which both callers skip.
void* kvSerializableField::_Member(void* record) const {
    if (external) {
        return reinterpret_cast<void*>(static_cast<intptr_t>(location));
    }
    return reinterpret_cast<void*>(reinterpret_cast<intptr_t>(record) + static_cast<intptr_t>(location));
}

void kvSerializableField::Serialize(void* record, Json::Value& out) const {
    if (!_IsSupported()) {
        return;
    }
    void* member = _Member(record);
    if (!member) {
        return;
    }
    // Json::Value's operator[] with a name works on an object or null only, so any other value is
    // dropped first. Null turns into an object by itself.
    if (!out.isObject() && !out.isNull()) {
        out = Json::Value();
    }
    // Looking up the name creates the key, which is why the tag and pointer checks come first: a
    // skipped field leaves no key behind.
    Json::Value& slot = out[name];
    switch (type) {
    case BOOL:
        WriteMember<bool>(member, container, slot);
        break;
    case DOUBLE:
        WriteMember<double>(member, container, slot);
        break;
    case FLOAT:
        WriteMember<float>(member, container, slot);
        break;
    case INT:
        WriteMember<int32_t>(member, container, slot);
        break;
    case UINT:
        WriteMember<uint32_t>(member, container, slot);
        break;
    case STRING:
        WriteMember<std::string>(member, container, slot);
        break;
    case SERIALIZABLE:
        slot = Json::Value();
        // The address must be that of the kvSerializable part itself, since a cast from void*
        // cannot adjust for other base classes.
        static_cast<kvSerializable*>(member)->Serialize(slot);
        break;
    }
}

void kvSerializableField::Unserialize(void* record, Json::Value& in) const {
    if (!_IsSupported()) {
        return;
    }
    void* member = _Member(record);
    if (!member) {
        return;
    }
    const Json::Value* found = FindMember(in, name);
    const Json::Value& slot = found ? *found : NullValue();
    switch (type) {
    case BOOL:
        ReadMember<bool>(member, container, slot);
        break;
    case DOUBLE:
        ReadMember<double>(member, container, slot);
        break;
    case FLOAT:
        ReadMember<float>(member, container, slot);
        break;
    case INT:
        ReadMember<int32_t>(member, container, slot);
        break;
    case UINT:
        ReadMember<uint32_t>(member, container, slot);
        break;
    case STRING:
        ReadMember<std::string>(member, container, slot);
        break;
    case SERIALIZABLE: {
        // The nested record reads from the slot in place; a missing slot reads as a fresh null.
        Json::Value missing;
        // The const_cast only undoes the const that FindMember added, as `in` is itself mutable.
        // The local null stands in for NullValue() because the callee takes a mutable reference
        // and must not reach the shared constant.
        static_cast<kvSerializable*>(member)->Unserialize(found ? const_cast<Json::Value&>(*found) : missing);
        break;
    }
    }
}
