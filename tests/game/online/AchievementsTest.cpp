#include "game/online/Achievements.h"

#include "kvlib/online/kvAchievement.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

TEST(AchievementSizeParam, ReadsTheFirstNumberAndLogsABadShape) {
    struct Case {
        std::optional<std::string> size;
        int expected;
        bool logged;
    } cases[] = {
        {"3x4", 3, false},           {"12x1", 12, false},     {"7", 7, true},
        {"1x2x3", 1, true},          {std::nullopt, 0, true}, {"x5", 0, false},
        {"99999999999x1", 0, false}, {"-2x1", -2, false},
    };
    for (const Case& c : cases) {
        kvAchievement achievement;
        if (c.size) achievement.params["size"] = *c.size;
        engine::LogCapture log;
        EXPECT_EQ(_GetSizeFromParam(achievement), c.expected) << c.size.value_or("(missing)");
        EXPECT_EQ(log.contains("invalid param size in ach"), c.logged) << c.size.value_or("(missing)");
        EXPECT_EQ(achievement.params.count("size"), 1u) << "a missing parameter is added empty";
    }
}
