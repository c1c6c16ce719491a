#include "tools/quarn-tool/Commands.h"

#include "engine/core/Log.h"
#include "tools/quarn-tool/ToolFiles.h"

#include "game/daily/DailyLevel.h"

#include <cstdio>
#include <optional>
#include <string>

// The level of a day as the game makes it. The first line holds the arguments "levels solve"
// takes for it (start, target, counts), the next lines one shortest solution in that command's
// format, one move a line. The day's difficulty goes to the error stream.
int RunDailyCommand(int argc, char** argv) {
    const std::string command = "daily";
    const std::string usage = "daily YYYY-MM-DD";
    if (argc != 2) return ToolFiles::Usage(command, usage);
    const std::optional<CalendarDate> date = CalendarDate::Parse(argv[1]);
    if (!date) {
        std::fprintf(stderr, "quarn-tool %s: '%s' is not a date YYYY-MM-DD\n", command.c_str(),
                     engine::printable(argv[1]).c_str());
        return ToolFiles::Usage(command, usage);
    }
    const DailyLevel level = DailyLevel::Make(*date);
    std::string counts;
    for (int32_t k = 0; k < MUTATION_COUNT; ++k) {
        counts += " " + MutationShortId(static_cast<Mutation>(k)) + "=" +
                  std::to_string(level.budget.counts[static_cast<size_t>(k)]);
    }
    std::printf("%s %s%s\n", DNAToString(level.left).c_str(), DNAToString(level.right).c_str(),
                counts.c_str());
    for (const levels::Move& move : level.solution)
        std::printf("%s\n", levels::FormatMove(move).c_str());
    // The day's place in the week's climb, apart from what "levels solve" reads.
    static const char* const WEEKDAYS[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                           "Friday", "Saturday", "Sunday"};
    const DailyLevel::ScoreBand band = DailyLevel::BandOf(*date);
    std::fprintf(stderr, "difficulty: %s, step %d of 7, %s, score %.2f (band %.2f to %.2f)\n",
                 WEEKDAYS[date->Weekday()], date->Weekday() + 1, level.ToLevelDef().diff.LocId().c_str(),
                 level.metrics.score, band.min, band.max);
    return 0;
}
