#pragma once

#include "kvlib/core/kvContent.h"

// A sound effect preloaded into the audio engine.
class kvContentSound : public kvContent {
public:
    kvContentSound(std::string fileName, bool keep);
    void Load() override;
};
