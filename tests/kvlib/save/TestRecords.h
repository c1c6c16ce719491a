/*
 * Record types for the save tests: a template holding one value and four containers of it, a
 * nested record, and a large record built from both. Constructors register each member with the
 * serializable base under a key, while the equality operators let a test compare a whole record
 * after a round trip. A member added to a record therefore needs both a registration and a place
 * in its comparison.
 */
#pragma once

#include "kvlib/save/kvContainerSerializable.h"
#include "kvlib/save/kvEncryptedInt.h"
#include "kvlib/save/kvSerializable.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

// One member of each container kind for one element type.
template <typename T> struct Slots {
    T single{};
    std::vector<T> vector;
    std::list<T> list;
    std::map<int32_t, T> mapInt;
    std::map<std::string, T> mapString;
    bool operator==(const Slots&) const = default;
};

class Inner : public kvSerializable {
  public:
    int32_t level = 3;
    std::string name = "inner";
    std::vector<int32_t> marks;
    Inner() {
        _AddField("level", level);
        _AddField("name", name);
        _AddField("marks", marks);
    }
    bool operator==(const Inner& o) const { return level == o.level && name == o.name && marks == o.marks; }
};

// Every supported element type in every container kind, plus nested records.
class AllFields : public kvSerializable {
  public:
    Slots<bool> b;
    Slots<double> d;
    Slots<float> f;
    Slots<int32_t> i;
    Slots<uint32_t> u;
    Slots<std::string> s;
    Inner inner;
    kvContainerSerializable<std::vector<Inner>> inners;
    kvEncryptedInt secret;

    AllFields() {
        _Register("b", b);
        _Register("d", d);
        _Register("f", f);
        _Register("i", i);
        _Register("u", u);
        _Register("s", s);
        _AddField("inner", inner);
        _AddField("inners", inners);
        _AddField("secret", secret);
    }

    bool operator==(const AllFields& o) const {
        // The casts select the comparison of the underlying vectors, and secret is compared by its
        // decoded number, not by its stored text.
        return b == o.b && d == o.d && f == o.f && i == o.i && u == o.u && s == o.s && inner == o.inner &&
               static_cast<const std::vector<Inner>&>(inners) ==
                   static_cast<const std::vector<Inner>&>(o.inners) &&
               secret.Get() == o.secret.Get();
    }

  private:
    template <typename T> void _Register(const std::string& prefix, Slots<T>& slots) {
        // The bare prefix is the key of the single value: "i" gives i, i_vector, i_list, i_mapint
        // and i_mapstring.
        _AddField(prefix, slots.single);
        _AddField(prefix + "_vector", slots.vector);
        _AddField(prefix + "_list", slots.list);
        _AddField(prefix + "_mapint", slots.mapInt);
        _AddField(prefix + "_mapstring", slots.mapString);
    }
};
