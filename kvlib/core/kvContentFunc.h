#pragma once

#include "kvlib/core/kvContent.h"

#include <functional>

// A set-up step run as part of loading (start the music, pick the start screen...).
class kvContentFunc : public kvContent {
public:
    kvContentFunc(std::string name, bool keep, float duration, std::function<void()> function);
    void Load() override;

private:
    std::function<void()> _function;
};
