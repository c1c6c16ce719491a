#pragma once

#include "kvlib/core/kvContent.h"

// A keyframe animation loaded during content loading; the name is the track files' path prefix.
class kvContentSPL : public kvContent {
  public:
    explicit kvContentSPL(std::string prefix, bool keep = false);

    void Load() override;
    void Unload() override;
};
