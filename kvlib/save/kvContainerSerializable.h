#pragma once

#include "kvlib/save/kvSerializable.h"

#include <json/json.h>

// A container of records that is itself a record: written as a JSON array of the elements'
// objects. The elements must be default-constructible kvSerializables; an element read from an
// object that lacks some keys keeps its constructor defaults for them.
template <typename Container> class kvContainerSerializable : public kvSerializable, public Container {
  public:
    using Container::Container;
    kvContainerSerializable() = default;

    void Serialize(Json::Value& out) override {
        out = Json::Value(Json::arrayValue);
        for (auto& element : static_cast<Container&>(*this)) {
            Json::Value value;
            element.Serialize(value);
            out.append(std::move(value));
        }
    }

    void Unserialize(Json::Value& in) override {
        Container::clear();
        if (!in.isArray()) {
            return;
        }
        for (Json::ArrayIndex i = 0; i < in.size(); ++i) {
            Container::emplace_back();
            Container::back().Unserialize(in[i]);
        }
    }
};
