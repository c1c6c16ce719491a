#pragma once

#include <cstdint>
#include <vector>

// A place that save blocks are written to and read from.
class kvSaveRWWrapper {
  public:
    virtual ~kvSaveRWWrapper() = default;
    // Called once at the start of every save and every load.
    virtual void Init() {}
    virtual bool Save(const std::vector<uint8_t>& bytes) = 0;
    virtual bool Load(std::vector<uint8_t>& bytes) = 0;
    // Whether another Load may yield a different, older block.
    virtual bool CanTryAgain() { return false; }
};
