#include "game/daily/DailyLevel.h"

#include "game/puzzle/Move.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ToolRun {
    int exitCode = -1;
    std::vector<std::string> lines; // of stdout
};

// quarn-tool with the arguments (plain words, no quoting needed); stderr is dropped.
ToolRun Tool(const std::string& arguments) {
    ToolRun run;
    const std::string command = std::string(QUARN_TOOL_PATH) + " " + arguments + " 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return run;
    std::string text;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, out))
        text.append(buffer, n);
    const int status = pclose(out);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        run.lines.push_back(line);
    return run;
}

// The first line of the command: the arguments "levels solve" takes for the level.
std::string SolveArguments(const DailyLevel& level) {
    std::string line = DNAToString(level.left) + " " + DNAToString(level.right);
    for (int32_t k = 0; k < MUTATION_COUNT; ++k)
        line += " " + MutationShortId(static_cast<Mutation>(k)) + "=" +
                std::to_string(level.budget.counts[static_cast<size_t>(k)]);
    return line;
}

TEST(DailyCommand, TheToolAndTheGameMakeTheSameLevelEveryDay) {
    // 300 days from 1996 to 2061, every 79th: past and future, every month and weekday.
    for (int64_t day = 9500; day < 9500 + 300 * 79; day += 79) {
        const CalendarDate date = CalendarDate::FromDayNumber(day);
        const DailyLevel level = DailyLevel::Make(date);
        const ToolRun run = Tool("daily " + date.Format());
        ASSERT_EQ(run.exitCode, 0) << date.Format();
        ASSERT_EQ(run.lines.size(), 1 + level.solution.size()) << date.Format();
        EXPECT_EQ(run.lines[0], SolveArguments(level)) << date.Format();
        for (size_t i = 0; i < level.solution.size(); ++i)
            EXPECT_EQ(run.lines[1 + i], levels::FormatMove(level.solution[i])) << date.Format();
    }
}

TEST(DailyCommand, ItsFirstLineFeedsLevelsSolve) {
    const ToolRun daily = Tool("daily 2026-12-26");
    ASSERT_EQ(daily.exitCode, 0);
    ASSERT_FALSE(daily.lines.empty());
    const ToolRun solve = Tool("levels solve " + daily.lines[0]);
    EXPECT_EQ(solve.exitCode, 0);
    // A shortest solution of the same length, the counts being exactly a shortest solution's.
    EXPECT_EQ(solve.lines.size(), daily.lines.size() - 1);
}

TEST(DailyCommand, RefusesWhatIsNotADate) {
    for (const char* arguments :
         {"daily", "daily 2026-02-30", "daily tomorrow", "daily 2026-12-26 2026-12-27"}) {
        const ToolRun run = Tool(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments;
        EXPECT_TRUE(run.lines.empty()) << arguments;
    }
}

} // namespace
