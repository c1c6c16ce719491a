/*
 * Covers the services around the game: links built from its identity, the opener that receives
 * them, the time functions and the single global instance. Identity and opener are static state
 * set through kvGenerics, so the fixture installs them before each test and resets them after.
 * Time is read from a manual clock, which makes the results fixed.
 */
#include "kvlib/data/kvGenericsImpl.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class kvGenericsGameInfo : public ::testing::Test {
  protected:
    void SetUp() override {
        kvGenerics::SetGameInfo("quarn", "and", "com.kelvaro.quarn");
        // The opener captures this fixture, so it must be removed before the fixture is destroyed;
        // TearDown does that.
        kvGenerics::SetURLOpener([this](const std::string& url) {
            _opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        kvGenerics::SetURLOpener({});
        kvGenerics::SetGameInfo("", "and", "");
    }
    std::vector<std::string> _opened;
};

} // namespace

TEST_F(kvGenericsGameInfo, LinksCarryTheGameIdentity) {
    EXPECT_EQ(kvGenerics::MailURL(), std::string("mailto:quarn_and@") + kvGenerics::MAIL_DOMAIN);
    // An empty share id falls back to the game's name; a given id takes its place in the path,
    // while the "from" part stays the same.
    EXPECT_EQ(kvGenerics::ShareURL(""), std::string(kvGenerics::SHARE_BASE_URL) + "/share/quarn?from=quarn");
    EXPECT_EQ(kvGenerics::ShareURL("level12"),
              std::string(kvGenerics::SHARE_BASE_URL) + "/share/level12?from=quarn");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(kvGenerics::MoreGamesURL().rfind("market://search?q=pub:", 0), 0u);

    kvGenerics::RateGame();
    kvGenerics::OpenURL(kvGenerics::WebURL);
    EXPECT_EQ(_opened,
              (std::vector<std::string>{"market://details?id=com.kelvaro.quarn", kvGenerics::WebURL}));
}

TEST_F(kvGenericsGameInfo, WithoutAnOpenerTheRequestIsLogged) {
    // An empty function takes away the opener that SetUp installed.
    kvGenerics::SetURLOpener({});
    engine::LogCapture log;
    kvGenerics::OpenURL("https://example.invalid/");
    EXPECT_TRUE(log.contains("https://example.invalid/"));
}

TEST(kvGenericsImpl, TimeServicesFollowTheEngineClock) {
    // 2024-03-01 12:34:56 UTC, read in a zone one hour east.
    engine::ManualClock clock(1709296496, 3600);
    // The manual clock is already in place here and stays so until the test ends.
    kvGenericsImpl generics;
    EXPECT_EQ(generics.GetUTCTime(), 1709296496);

    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, dayOfYear = 0;
    generics.GetLocalDateTime(&year, &month, &day, &hour, &minute, &second, &dayOfYear);
    EXPECT_EQ(year, 2024);
    // Months count from 0, so March is 2, while days of the month count from 1. The day of the
    // year also counts from 0: January's 31 and February's 29 days put 1 March at 60.
    EXPECT_EQ(month, 2);
    EXPECT_EQ(day, 1);
    EXPECT_EQ(hour, 13);
    EXPECT_EQ(minute, 34);
    EXPECT_EQ(second, 56);
    EXPECT_EQ(dayOfYear, 31 + 29);

    // An explicit moment, and outputs that are not wanted.
    generics.GetLocalDateTime(&year, nullptr, nullptr, nullptr, nullptr, nullptr, &dayOfYear, int64_t{0});
    // Moment 0 is 01:00 on 1 January 1970 in this zone, so the day of the year is 0. Null outputs
    // are skipped.
    EXPECT_EQ(year, 1970);
    EXPECT_EQ(dayOfYear, 0);

    // The sleep goes to the manual clock, which adds it up.
    generics.Sleep(1.5f);
    EXPECT_DOUBLE_EQ(clock.sleptSeconds(), 1.5);
}

TEST(kvGenericsImpl, IsASingletonWhereTheNewestWins) {
    engine::LogCapture log;
    {
        kvGenericsImpl first;
        EXPECT_EQ(kvGenerics::Get(), &first);
        kvGenericsImpl second;
        EXPECT_TRUE(log.contains("already a kvGenerics"));
        EXPECT_EQ(kvGenerics::Get(), &second);
    }
    // Leaving the block destroys the second instance and then the first, after which no instance
    // may remain registered.
    EXPECT_EQ(kvGenerics::Get(), nullptr);
}
