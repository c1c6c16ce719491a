#pragma once

#include <cstdint>
#include <map>
#include <string>

// One achievement of the game and what the services told us about it.
struct kvAchievement {
    std::string id;
    std::string gp_id;
    std::map<std::string, std::string> params;
    bool platformDataLoaded = false;
    bool unlocked = false;
    // -1: a standard achievement.
    int32_t steps = -1;
    // Set from the services; -1 there for a standard achievement.
    int32_t currentSteps = 0;

    bool IsIncremental() const { return steps >= 0; }
};
