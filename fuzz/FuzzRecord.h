/*
 * Builds a serializable record that registers its own members under string keys, so one text can
 * reach single values, vectors, lists, maps, a nested record and a container of records. FuzzSlots
 * gives the same five shapes to each element type, and _Register names them from a prefix.
 * Registration happens in the constructors, so a new member also needs a line there.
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

// A record with every field kind the readers support, so fuzzed JSON reaches every conversion.
class FuzzInner : public kvSerializable {
  public:
    int32_t level = 3;
    std::vector<bool> done;
    std::string name;
    FuzzInner() {
        _AddField("level", level);
        _AddField("done", done);
        _AddField("name", name);
    }
};

template <typename T> struct FuzzSlots {
    // The braces zero a bool or a number, which would otherwise start indeterminate.
    T single{};
    std::vector<T> vector;
    std::list<T> list;
    std::map<int32_t, T> mapInt;
    std::map<std::string, T> mapString;
};

class FuzzRecord : public kvSerializable {
  public:
    FuzzSlots<bool> b;
    FuzzSlots<double> d;
    FuzzSlots<float> f;
    FuzzSlots<int32_t> i;
    FuzzSlots<uint32_t> u;
    FuzzSlots<std::string> s;
    FuzzInner inner;
    kvContainerSerializable<std::vector<FuzzInner>> inners;
    kvEncryptedInt secret;

    FuzzRecord() {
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

  private:
    // Prefix "b" gives the keys "b", "b_vector", "b_list", "b_mapint" and "b_mapstring".
    template <typename T> void _Register(const std::string& prefix, FuzzSlots<T>& slots) {
        _AddField(prefix, slots.single);
        _AddField(prefix + "_vector", slots.vector);
        _AddField(prefix + "_list", slots.list);
        _AddField(prefix + "_mapint", slots.mapInt);
        _AddField(prefix + "_mapstring", slots.mapString);
    }
};
