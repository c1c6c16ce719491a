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
