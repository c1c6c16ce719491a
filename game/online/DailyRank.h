#pragma once

#include "kvlib/online/kvLeaderboards.h"

#include <cstdint>
#include <string>

// The line of the daily win popup about the day's board: "12th of 340" once the server ranked the
// time, "Time will be sent" while it waits for the server, nothing with the local account.
struct DailyRank {
    static constexpr const char* LABEL = "daily_rank";

    static std::string Text(const kvScoreOutcome& outcome);
    // "1st", "2nd", "12th", "23rd" in English; "1er", "2e" in French; "7." in the others.
    static std::string Ordinal(int64_t rank, const std::string& language);
};
