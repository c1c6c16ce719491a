/*
 * Stores one pack's results in three lists indexed by level. Completed has its full length from
 * the start and sets the range of valid levels; BestTimes and Stars grow only when a value is
 * written, so they may be shorter, and a missing entry reads as 0. Both constructors register the
 * same fields through _Register.
 */
#include "game/progress/PackSave.h"

#include <algorithm>

PackSave::PackSave() {
    _Register();
}

PackSave::PackSave(std::string name, size_t levelCount)
    : Name(std::move(name)), Completed(levelCount, false) {
    _Register();
}

void PackSave::_Register() {
    _AddField("Name", Name);
    _AddField("Completed", Completed);
    _AddField("BestTimes", BestTimes);
    _AddField("Stars", Stars);
}

bool PackSave::IsCompleted(uint32_t level) const {
    return level < Completed.size() && Completed[level];
}

void PackSave::SetCompleted(uint32_t level) {
    if (level < Completed.size()) Completed[level] = true;
}

uint32_t PackSave::GetNbCompleted() const {
    return static_cast<uint32_t>(std::count(Completed.begin(), Completed.end(), true));
}

float PackSave::GetBestTime(uint32_t level) const {
    return level < BestTimes.size() && level < Completed.size() ? BestTimes[level] : 0;
}

void PackSave::SetBestTime(uint32_t level, float seconds) {
    // A time of 0 or less (or not a number) would read as "no time".
    if (level >= Completed.size() || !(seconds > 0)) return;
    // A first time for level 4 makes the list 5 long, with zeros for levels 0 to 3.
    if (BestTimes.size() <= level) BestTimes.resize(level + 1, 0);
    float& best = BestTimes[level];
    // A stored 0 means no time yet, so it must not win as the smallest: 42 replaces 0, then 50 is
    // ignored and 40 is kept.
    if (!(best > 0) || seconds < best) best = seconds;
}

int32_t PackSave::GetStars(uint32_t level) const {
    return level < Stars.size() && level < Completed.size() ? Stars[level] : 0;
}

void PackSave::SetStars(uint32_t level, int32_t stars) {
    if (level >= Completed.size() || stars <= 0) return;
    if (Stars.size() <= level) Stars.resize(level + 1, 0);
    // A worse replay never lowers the stars.
    Stars[level] = std::max(Stars[level], stars);
}

int32_t PackSave::GetTotalStars() const {
    int32_t total = 0;
    for (uint32_t level = 0; level < Stars.size() && level < Completed.size(); ++level)
        total += Stars[level];
    return total;
}
