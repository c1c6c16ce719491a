#pragma once

#include <cstdint>
#include <functional>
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

    // Tells a store how to judge a block it already holds (the saver sets it before each save), so
    // that a store keeping older copies never lets a damaged one replace a good one.
    using BlockCheck = std::function<bool(const std::vector<uint8_t>& block)>;
    virtual void SetBlockCheck(BlockCheck check) { _blockCheck = std::move(check); }

  protected:
    BlockCheck _blockCheck;
};
