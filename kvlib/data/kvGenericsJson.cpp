/*
 * Lays an overlay JSON tree over a copy of a base tree, leaving both inputs untouched. Objects
 * merge member by member through recursion, arrays by position or by appending, and plain values
 * are replaced. Where a base member is an object or array and the overlay's is of another kind,
 * the base member stays and a log line tells of it.
 */
#include "kvlib/data/kvGenerics.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace {

// Compares the bare member name, not a path, so a listed key applies at whatever depth an array of
// that name is merged.
bool IsAppendKey(const std::vector<std::string>& keys, const std::string& name) {
    return std::find(keys.begin(), keys.end(), name) != keys.end();
}

void Merge(Json::Value& dest, const Json::Value& src, const std::vector<std::string>& appendKeys) {
    if (dest.isNull()) {
        dest = src;
        return;
    }
    if (src.isNull() || !dest.isObject() || !src.isObject()) {
        return;
    }
    for (const std::string& name : src.getMemberNames()) {
        const Json::Value& from = src[name];
        if (!dest.isMember(name)) {
            dest[name] = from;
            continue;
        }
        Json::Value& to = dest[name];
        if (to.isObject()) {
            if (!from.isObject()) {
                engine::log("one of the object will disappear");
            } else {
                Merge(to, from, appendKeys);
            }
        } else if (to.isArray()) {
            if (!from.isArray()) {
                engine::log("one of the array will disappear");
            } else if (IsAppendKey(appendKeys, name)) {
                for (const Json::Value& element : from) {
                    to.append(element);
                }
            } else {
                // Elements are paired by index and the longer array's tail survives: base [1,2,3]
                // with overlay [9] gives [9,2,3], and base [1] with overlay [9,8] gives [9,8].
                Json::ArrayIndex common = std::min(to.size(), from.size());
                for (Json::ArrayIndex i = 0; i < common; ++i) {
                    if (to[i].isArray() || to[i].isObject()) {
                        Merge(to[i], from[i], appendKeys);
                    } else {
                        to[i] = from[i];
                    }
                }
                for (Json::ArrayIndex i = to.size(); i < from.size(); ++i) {
                    to.append(from[i]);
                }
            }
        } else {
            if (from.isArray() || from.isObject()) {
                engine::log("one of the array/object will diseappear");
            }
            // A plain base value gives way to whatever the overlay holds, even null or a
            // container.
            to = from;
        }
    }
}

} // namespace

Json::Value kvGenerics::MergeJson(const Json::Value& base, const Json::Value& overlay,
                                  const std::vector<std::string>& appendKeys) {
    Json::Value result = base;
    Merge(result, overlay, appendKeys);
    return result;
}
