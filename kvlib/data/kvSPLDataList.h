#pragma once

#include "kvlib/data/kvSPLData.h"

#include <map>
#include <string>

// Every loaded keyframe animation, by name.
class kvSPLDataList {
  public:
    // Loads "<prefix><suffix>.spl" for every track; the name is the part of the prefix after its
    // last "/". Loading a name again replaces it.
    static void Load(const std::string& prefix);
    // The animation, or null (logged).
    static kvSPLData* Get(const std::string& name);
    static void Remove(const std::string& name);
    static void Clear();

    static std::string NameOf(const std::string& prefix);

  private:
    static inline std::map<std::string, kvSPLData> _list;
};
