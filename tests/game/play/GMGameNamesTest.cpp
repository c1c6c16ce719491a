/*
 * Checks zero padding to three digits; longer numbers keep all their digits.
 */
#include "game/play/GMGame.h"

#include <gtest/gtest.h>

TEST(GMGameNames, AnalyticsNamesArePaddedToThreeDigits) {
    EXPECT_EQ(GMGame::_AnaPackName(0), "000");
    EXPECT_EQ(GMGame::_AnaLevelName(12), "012");
    EXPECT_EQ(GMGame::_AnaLevelName(1234), "1234");
}
