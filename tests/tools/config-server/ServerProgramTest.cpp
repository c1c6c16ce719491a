// Runs the built program on a loopback port and talks HTTP to it.
#include "tests/kvlib/data/TempDirectory.h"
#include "tests/tools/config-server/ConfigServerTestSupport.h"
#include "tests/tools/config-server/ServerProcess.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

TEST(ConfigServerProgram, ServesPackedVariantsOverLoopback) {
    TempDirectory dir;
    std::string variants = dir.File("variants.json");
    WriteText(variants, TWO_VARIANTS);
    ServerProcess server(dir, variants);
    // Port() stays 0 when the server exited early or printed no port within ten seconds, and
    // nothing below can run without it.
    ASSERT_GT(server.Port(), 0) << server.Log();

    httplib::Client client("127.0.0.1", server.Port());
    // An _ID_ADS of 0 and a missing one both take the next assignment turn, so the order of these
    // requests fixes the ids: 1 here, 2 for the next. Another unassigned request in between would
    // shift them.
    auto first = client.Get("/kelvaro/qrn/config?_ID_ADS=0");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    Json::Value answer = UnpackAnswer(std::vector<uint8_t>(first->body.begin(), first->body.end()));
    EXPECT_EQ(answer["_ID_ADS"].asInt(), 1);
    EXPECT_EQ(answer["INTERSTITIAL_ADS_PER_DAY"].asInt(), 3);
    EXPECT_TRUE(answer["time"].isInt64());

    auto second = client.Get("/kelvaro/qrn/config");
    ASSERT_TRUE(second);
    EXPECT_EQ(UnpackAnswer(std::vector<uint8_t>(second->body.begin(), second->body.end()))["_ID_ADS"].asInt(),
              2);

    auto malformed = client.Get("/kelvaro/qrn/config?_ID_ADS=two");
    ASSERT_TRUE(malformed);
    EXPECT_EQ(malformed->status, 400);
    auto elsewhere = client.Get("/index.html");
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->status, 404);
    auto post = client.Post("/kelvaro/qrn/config", "x", "text/plain");
    ASSERT_TRUE(post);
    EXPECT_NE(post->status, 200);

    // The server is still up after the bad requests, and logged one line for each request.
    auto after = client.Get("/kelvaro/qrn/config?_ID_ADS=2");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 200);
    // LogHas looks for each piece anywhere in the log. The newline ending the last piece tells a
    // player who brought an id from one who got "(assigned)".
    for (const char* line : {"/kelvaro/qrn/config?_ID_ADS=0 -> 200 variant 1 (assigned)",
                             "/kelvaro/qrn/config -> 200 variant 2 (assigned)", "_ID_ADS=two -> 400",
                             "/index.html -> 404", "_ID_ADS=2 -> 200 variant 2\n"}) {
        EXPECT_TRUE(server.LogHas(line)) << line << " not in\n" << server.Log();
    }
}

TEST(ConfigServerProgram, RefusesBadCommandLines) {
    // Each case must make the program exit by itself, because the wait below has no time limit.
    // 70000 is above the highest port, 65535.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--port", "80"},
        {"--variants", "v.json"},
        {"--port", "x", "--variants", "v.json"},
        {"--port", "70000", "--variants", "v.json"},
        {"--port", "1", "--variants", "v.json", "--bogus", "1"},
        {"--port"},
        // The turn's store would replace the variants file.
        {"--port", "0", "--variants", "v.json", "--turn-file", "v.json"},
    };
    for (const auto& args : cases) {
        pid_t child = fork();
        if (child == 0) {
            // Keeps the child's error messages out of the test's output.
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            std::vector<char*> argv{const_cast<char*>(QUARN_CONFIG_SERVER_PATH)};
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(QUARN_CONFIG_SERVER_PATH, argv.data());
            // Reached only when execv fails. 127 differs from the expected 2, so a program that
            // cannot be started does not pass as a refusal; _exit also skips the exit handlers
            // inherited from the test process.
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A child killed by a signal has no exit status to compare.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2) << (args.empty() ? "(none)" : args[0]);
    }
}

} // namespace
