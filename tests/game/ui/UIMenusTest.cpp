#include "game/ui/UI.h"

#include <gtest/gtest.h>

namespace {

TEST(UIStats, PlayTimeSplitsIntoWholeHoursAndMinutes) {
    struct Case {
        float seconds;
        int hours, minutes;
    };
    for (const Case& c : {Case{3725, 1, 2}, Case{59, 0, 0}, Case{60, 0, 1}, Case{3599, 0, 59}, Case{0, 0, 0},
                          Case{90000, 25, 0}}) {
        int hours = -1, minutes = -1;
        UI::SplitPlayTime(c.seconds, hours, minutes);
        EXPECT_EQ(hours, c.hours) << c.seconds;
        EXPECT_EQ(minutes, c.minutes) << c.seconds;
    }
}

TEST(UIHelp, HowToPlayListsTheFourMovesInOrder) {
    // Without a localisation the texts are their ids.
    EXPECT_EQ(UI::HowToPlayText(),
              "help_text help_text2\n  help_mut_ins\n  help_mut_del\n  help_mut_sub\n  help_mut_inv");
}

} // namespace
