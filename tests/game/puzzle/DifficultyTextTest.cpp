#include "game/puzzle/Difficulty.h"

#include "kvlib/text/kvLoc.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

TEST(DifficultyLocalized, AsksTheLocalisationForTheHeadingId) {
    ASSERT_EQ(kvLoc::Get(), nullptr);
    EXPECT_EQ(Difficulty(3).Localized(), "HARD");

    kvLoc loc; // no table loaded: every id is unknown, and the lookup names it
    const std::pair<int32_t, const char*> cases[] = {{0, "VERYEASY"}, {4, "VERYHARD"}, {7, "EXTREME"}};
    for (const auto& [value, id] : cases) {
        engine::LogCapture log;
        EXPECT_EQ(Difficulty(value).Localized(), kvLoc::UNKNOWN_TEXT);
        EXPECT_TRUE(log.contains(std::string("unknown id ") + id)) << log.text();
    }
}

} // namespace
