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
    // The fastest win of a level in seconds, 0 before its first timed win (saves from before the
    // times were kept have none). Ignored past the record's length, like SetCompleted.
    float GetBestTime(uint32_t level) const;
    void SetBestTime(uint32_t level, float seconds);
    // The most stars a win of the level earned (1 to 3), 0 before one (saves from before the
    // stars have none). Keeps the larger; ignored past the record's length.
    int32_t GetStars(uint32_t level) const;
    void SetStars(uint32_t level, int32_t stars);
    int32_t GetTotalStars() const;

    std::string Name;
    std::vector<bool> Completed;
    // By level index; shorter than Completed when the later levels have no time yet.
    std::vector<float> BestTimes;
    // By level index, like BestTimes.
    std::vector<int32_t> Stars;

  private:
    void _Register();
};
