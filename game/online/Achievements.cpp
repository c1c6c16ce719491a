#include "game/online/Achievements.h"

#include "kvlib/data/kvGenerics.h"
#include "kvlib/online/kvAchievement.h"
#include "kvlib/online/kvAchievements.h"

#include "engine/core/Log.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

void Achievements::Install() {
    if (kvAchievements* service = kvAchievements::Get())
        service->SetOnPlatformDataLoaded([this] { Loaded(); });
}

int _GetSizeFromParam(kvAchievement& achievement) {
    std::string& size = achievement.params["size"];
    std::vector<std::string> parts;
    kvGenerics::SplitWithDelim(size, 'x', parts);
    if (parts.size() != 2) engine::log("invalid param size in ach");
    if (parts.empty()) return 0;
    errno = 0;
    long value = std::strtol(parts[0].c_str(), nullptr, 10);
    if (errno == ERANGE || value > INT_MAX || value < INT_MIN) return 0;
    return static_cast<int>(value);
}
