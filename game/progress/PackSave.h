#pragma once

#include "kvlib/save/kvSerializable.h"

#include <cstdint>
#include <string>
#include <vector>

// Progress through one pack, keyed by the pack's name. The length of Completed is fixed when the
// record is made (the pack's level count then) or loaded (the saved length): a level at or past
// it reads as not completed and cannot be set, so a pack that grew since never counts as done.
class PackSave : public kvSerializable {
  public:
    PackSave();
    PackSave(std::string name, size_t levelCount);
    PackSave(const PackSave&) = default;
    PackSave& operator=(const PackSave&) = default;
    PackSave(PackSave&&) = default;
    PackSave& operator=(PackSave&&) = default;

    bool IsCompleted(uint32_t level) const;
    // Ignored for a level past the record's length.
    void SetCompleted(uint32_t level);
    uint32_t GetNbCompleted() const;

    std::string Name;
    std::vector<bool> Completed;

  private:
    void _Register();
};
