#pragma once

#include "kvlib/save/kvSaveRWWrapper.h"

// Keeps the block in a byte vector owned by the caller (the cloud copy of a save).
class kvSaveRWWrapperVector : public kvSaveRWWrapper {
  public:
    explicit kvSaveRWWrapperVector(std::vector<uint8_t>& bytes) : _bytes(bytes) {}

    bool Save(const std::vector<uint8_t>& bytes) override {
        _bytes = bytes;
        return true;
    }
    bool Load(std::vector<uint8_t>& bytes) override {
        bytes = _bytes;
        return true;
    }

  private:
    std::vector<uint8_t>& _bytes;
};
