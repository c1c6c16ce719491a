#pragma once

#include "kvlib/core/kvContent.h"

// A sound preloaded by the audio service under its short name ("win" is sounds/win.ogg), which it
// then plays by that name.
class kvContentSound : public kvContent {
  public:
    kvContentSound(std::string fileName, bool keep);
    void Load() override;
};
