/*
 * Feeds argument lists to parseCommandLine and checks both outcomes: a filled HostOptions, or no
 * options and an error text naming the culprit. Options split into those the host keeps and those
 * that applicationCommandLine() writes out again for the application. That second string is
 * searched by a simpler parser, which is why several cases guard against "-r" or "-instant"
 * turning up inside other values. Most tests are tables of arguments with the expected string or
 * error piece.
 */
#include "platform/CommandLine.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// A refused command line is recorded as a failure with its error, and defaults are returned, so
// the caller's checks go on without reading an empty optional.
HostOptions parseOk(const std::vector<std::string>& args) {
    CommandLineResult r = parseCommandLine(args);
    EXPECT_TRUE(r.options.has_value()) << r.error;
    return r.options.value_or(HostOptions{});
}

TEST(CommandLine, NoArgumentsMeansWindowWithDefaults) {
    HostOptions o = parseOk({});
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.help);
    // -1 stands for "no frame count given". It cannot be typed in, because "--frames -1" is
    // refused below.
    EXPECT_EQ(o.frames, -1);
    EXPECT_TRUE(o.dataDir.empty());
    EXPECT_TRUE(o.saveDir.empty());
    EXPECT_EQ(o.applicationCommandLine(), "");
}

TEST(CommandLine, ReadsEveryHostOption) {
    HostOptions o = parseOk({"--data", "/d", "--save-dir", "/s", "--lang", "fr", "--headless", "--frames",
                             "120", "--screenshot", "out.png", "--script", "run.txt"});
    EXPECT_EQ(o.dataDir, "/d");
    EXPECT_EQ(o.saveDir, "/s");
    EXPECT_EQ(o.language, "fr");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.screenshot, "out.png");
    EXPECT_EQ(o.script, "run.txt");
}

// The developer tools' options stay with the host: the application reads them from the environment.
TEST(CommandLine, DeveloperToolsOptions) {
    HostOptions o = parseOk({"--dev", "--profile", "frames.csv"});
    EXPECT_TRUE(o.dev);
    EXPECT_EQ(o.profile, "frames.csv");
    EXPECT_EQ(o.applicationCommandLine(), "");
    EXPECT_FALSE(parseOk({}).dev);
}

TEST(CommandLine, AcceptsValuesAfterEqualsSign) {
    // Both spellings must give the same result, for text and for numbers.
    HostOptions o = parseOk({"--data=/d", "--frames=3"});
    EXPECT_EQ(o.dataDir, "/d");
    EXPECT_EQ(o.frames, 3);
}

TEST(CommandLine, ScriptImpliesHeadless) {
    // HostTest relies on this: its script run does not pass --headless.
    EXPECT_TRUE(parseOk({"--script", "s.txt"}).headless);
}

// What the application object receives: only its own options, the size glued to "-r".
TEST(CommandLine, ApplicationCommandLine) {
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    // The output order is fixed whatever the input order: size, -instant, config URL, online URL
    // or date. So "-instant -r 720x1280" comes out as "-r720x1280 -instant". A following option is
    // not taken as the size, hence "-r --headless" leaves a bare "-r", and a size that is not a
    // number, such as "abc", is passed on as it is.
    const Case cases[] = {
        {{"-r", "800x600"}, "-r800x600"},
        {{"-r800x600"}, "-r800x600"},
        {{"-r", "abc"}, "-rabc"},
        // The largest screens there are, either way up.
        {{"-r", "7680x4320"}, "-r7680x4320"},
        {{"-r", "4320x7680"}, "-r4320x7680"},
        {{"-r", "8192x100"}, "-r8192x100"},
        {{"-r"}, "-r"},
        {{"-r", "--headless"}, "-r"},
        {{"-instant"}, "-instant"},
        {{"-instant", "-r", "720x1280"}, "-r720x1280 -instant"},
        // Paths can hold "-r" or "-instant"; they must not reach the application's parser.
        {{"--data", "/tmp/my-res-instant", "--headless"}, ""},
        {{"--config-url", "http://127.0.0.1:9000", "-r", "720x1280"},
         "-r720x1280 --config-url http://127.0.0.1:9000"},
        {{"--config-url=http://h:1/base", "-instant"}, "-instant --config-url http://h:1/base"},
        {{"--date", "2026-12-27", "-instant"}, "-instant --date 2026-12-27"},
        {{"--date=2026-12-27"}, "--date 2026-12-27"},
        {{"--online-url", "http://127.0.0.1:8101", "--config-url", "http://c"},
         "--config-url http://c --online-url http://127.0.0.1:8101"},
    };
    for (const Case& c : cases) {
        HostOptions o = parseOk(c.args);
        // front() needs a first element, so a case with an empty argument list must not be added
        // to this table.
        EXPECT_EQ(o.applicationCommandLine(), c.expected) << c.args.front();
    }
}

TEST(CommandLine, RejectsBadArguments) {
    struct Case {
        std::vector<std::string> args;
        std::string errorPiece;
    };
    // Two size limits show here. A side may not exceed 8192, so 8193x100 fails despite its small
    // area. The area is limited too: 7680x4320 is about 33 million pixels and passes above, while
    // 8192x8192 is about 67 million and fails. For --frames the whole value must be a number that
    // fits: "12x" has a tail and 99999999999 is beyond 32 bits. A space in a URL or a date is
    // refused, as it would split the value in the application's command line.
    const Case cases[] = {
        {{"--frames"}, "--frames"},
        {{"--frames", "-1"}, "--frames"},
        {{"--frames", "ten"}, "--frames"},
        {{"--frames", "12x"}, "--frames"},
        {{"--frames", "99999999999"}, "--frames"},
        {{"--data"}, "--data"},
        {{"--data="}, "--data"},
        {{"--save-dir"}, "--save-dir"},
        {{"--lang"}, "--lang"},
        {{"--screenshot"}, "--screenshot"},
        {{"--script"}, "--script"},
        {{"--profile"}, "--profile"},
        {{"--profile="}, "--profile"},
        {{"--fullscreen"}, "--fullscreen"},
        {{"--config-url"}, "--config-url"},
        {{"--config-url="}, "--config-url"},
        {{"--online-url"}, "--online-url"},
        {{"--online-url", "http://h/a b"}, "--online-url"},
        {{"--online-url", "http://my-relay:80"}, "--online-url"},
        // The application would read these inside the URL as its own options.
        {{"--config-url", "http://my-relay:80"}, "--config-url"},
        {{"--config-url", "http://h/no-instant"}, "--config-url"},
        {{"--config-url", "http://h/a b"}, "--config-url"},
        {{"--date"}, "--date"},
        {{"--date", "26-12-2026"}, "--date"},
        {{"--date", "2026-12-27 -r"}, "--date"},
        {{"--date="}, "--date"},
        {{"stray"}, "stray"},
        // Sizes whose frame alone would take gigabytes: refused before anything is allocated.
        {{"-r", "100000x100000"}, "-r 100000x100000 is too large"},
        {{"-r100000x100000", "--headless"}, "too large"},
        {{"-r", "8193x100"}, "too large"},
        {{"-r", "100x8193"}, "too large"},
        {{"-r", "8192x8192"}, "too large"},
        {{"-r", "20000"}, "too large"},
    };
    for (const Case& c : cases) {
        CommandLineResult r = parseCommandLine(c.args);
        EXPECT_FALSE(r.options.has_value()) << c.args.front();
        // The message has to name the offending option or word, not just report a failure.
        EXPECT_NE(r.error.find(c.errorPiece), std::string::npos) << r.error;
    }
}

TEST(CommandLine, HelpMentionsEveryOption) {
    // The usage text is searched for plain substrings, so a newly added option is only covered
    // once it is listed here.
    std::string text = usageText("quarn");
    for (const char* option :
         {"--help", "--data", "--save-dir", "--lang", "-r WxH", "-instant", "--headless", "--frames",
          "--screenshot", "--script", "--config-url", "--online-url", "--date", "--dev", "--profile"})
        EXPECT_NE(text.find(option), std::string::npos) << option;
}

} // namespace
} // namespace platform
