// The command line a restart starts the program with: the same options, the new language, and the
// script taken up where it stopped.
#include "platform/Restart.h"
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using Args = std::vector<std::string>;

struct RestartCase {
    Args args;
    const char* language;
    int scriptFrom;
    Args expected;
};

TEST(Restart, KeepsTheOptionsAndReplacesTheLanguageAndTheScriptLine) {
    const RestartCase cases[] = {
        {{}, "fr", 0, {"--lang", "fr"}},
        {{"-r", "720x1280", "--save-dir", "/tmp/s"},
         "fr",
         0,
         {"-r", "720x1280", "--save-dir", "/tmp/s", "--lang", "fr"}},
        // An explicit language is the old one now, in either spelling.
        {{"--lang", "en", "-instant"}, "fr", 0, {"-instant", "--lang", "fr"}},
        {{"--lang=en", "--dev"}, "fr", 0, {"--dev", "--lang", "fr"}},
        // A script goes on at the line given, not at the line of an earlier restart.
        {{"--script", "s.txt", "--script-from", "4"},
         "en",
         9,
         {"--script", "s.txt", "--lang", "en", "--script-from", "9"}},
        {{"--script-from=4", "--script", "s.txt"}, "en", 0, {"--script", "s.txt", "--lang", "en"}},
    };
    for (const RestartCase& c : cases) {
        const Args out = restartArguments(c.args, c.language, c.scriptFrom);
        EXPECT_EQ(out, c.expected);
        // What it starts with is a command line the program takes.
        const CommandLineResult parsed = parseCommandLine(out);
        ASSERT_TRUE(parsed.options) << parsed.error;
        EXPECT_EQ(parsed.options->language, c.language);
        EXPECT_EQ(parsed.options->scriptFrom, c.scriptFrom);
    }
}

TEST(Restart, ScriptFromNeedsALineNumber) {
    for (const char* bad : {"0", "-1", "x", ""})
        EXPECT_FALSE(parseCommandLine({"--script", "s.txt", "--script-from", bad}).options) << bad;
}

TEST(Restart, ARequestIsKeptUntilCleared) {
    clearRestart();
    EXPECT_FALSE(pendingRestart());
    requestRestart("fr");
    EXPECT_EQ(pendingRestart().value_or(""), "fr");
    clearRestart();
    EXPECT_FALSE(pendingRestart());
}

} // namespace
} // namespace platform
