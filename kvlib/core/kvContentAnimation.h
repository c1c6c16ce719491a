#pragma once

#include "kvlib/core/kvContent.h"

// A frame animation assembled from the sprite-frame cache and registered in the animation cache.
// Frames are named "<name>_0000.png"... (flat) or "<name>/<name>_0000.png"; three-digit numbers
// and numbering steps of 2 or 4 are discovered.
class kvContentAnimation : public kvContent {
public:
    kvContentAnimation(std::string name, float rate, bool flat, bool pingPong, bool keep);

    void Load() override;
    void Unload() override;

    // The cache name: the part after the last "/".
    std::string GetAnimationName() const;

private:
    std::string _FrameName(int index) const;

    float _rate;
    bool _flat;
    bool _pingPong;
    bool _threeDigits = false;
};
