/*
 * Checks the texts DailyRank builds from plain values: a rank with its ordinal ending for a
 * language, and the line for a score outcome.
 */
#include "game/online/DailyRank.h"

#include <gtest/gtest.h>

namespace {

TEST(DailyRank, OrdinalsInEnglishFrenchAndTheOthers) {
    struct Case {
        int64_t rank;
        const char* language;
        const char* text;
    };
    // English goes by the last two digits first: 112 ends in 12 and takes "th", while 123 takes
    // "rd" from its 3. In French only 1 differs.
    const Case cases[] = {
        {1, "en", "1st"},     {2, "en", "2nd"},     {3, "en", "3rd"},   {4, "en", "4th"},
        {11, "en", "11th"},   {12, "en", "12th"},   {13, "en", "13th"}, {21, "en", "21st"},
        {112, "en", "112th"}, {123, "en", "123rd"}, {1, "fr", "1er"},   {2, "fr", "2e"},
        {12, "fr", "12e"},    {7, "de", "7."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DailyRank::Ordinal(c.rank, c.language), c.text) << c.rank << " " << c.language;
}

TEST(DailyRank, TheLineSaysTheRankOrThatTheTimeWaitsAndNothingOtherwise) {
    // Without the localisation service: the built-in English pattern and the text ids.
    EXPECT_EQ(DailyRank::Text({kvScoreOutcome::State::RANKED, 12, 340, 61234}), "12th of 340");
    EXPECT_EQ(DailyRank::Text({kvScoreOutcome::State::WAITING, 0, 0, 0}), "daily_will_be_sent");
    // A refused score and a default outcome both give an empty line.
    EXPECT_EQ(DailyRank::Text({kvScoreOutcome::State::REFUSED, 0, 0, 0}), "");
    EXPECT_EQ(DailyRank::Text({}), "");
}

} // namespace
