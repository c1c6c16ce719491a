// Runs the built program on a loopback port and talks HTTP to it.
#include "tests/kvlib/data/TempDirectory.h"
#include "tests/tools/config-server/ConfigServerTestSupport.h"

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

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The server as a child process on a free loopback port. It stops by itself after a minute even
// if the test dies first.
class ServerProcess {
  public:
    explicit ServerProcess(const TempDirectory& dir, const std::string& variants) {
        _out = dir.File("server.out");
        _err = dir.File("server.err");
        _pid = fork();
        if (_pid == 0) {
            int out = open(_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open(_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            execl(QUARN_CONFIG_SERVER_PATH, QUARN_CONFIG_SERVER_PATH, "--port", "0", "--variants",
                  variants.c_str(), "--max-seconds", "60", static_cast<char*>(nullptr));
            _exit(127);
        }
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int port = 0;
            if (std::sscanf(Slurp(_out).c_str(), "listening on 127.0.0.1:%d", &port) == 1) {
                _port = port;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~ServerProcess() {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            waitpid(_pid, nullptr, 0);
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int Port() const { return _port; }
    std::string Log() const { return Slurp(_err); }

  private:
    pid_t _pid = -1;
    int _port = 0;
    std::string _out;
    std::string _err;
};

TEST(ConfigServerProgram, ServesPackedVariantsOverLoopback) {
    TempDirectory dir;
    std::string variants = dir.File("variants.json");
    WriteText(variants, TWO_VARIANTS);
    ServerProcess server(dir, variants);
    ASSERT_GT(server.Port(), 0) << server.Log();

    httplib::Client client("127.0.0.1", server.Port());
    auto first = client.Get("/kelvaro/qrn/config?_ID_ADS=0");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    Json::Value answer = UnpackAnswer(std::vector<uint8_t>(first->body.begin(), first->body.end()));
    EXPECT_EQ(answer["_ID_ADS"].asInt(), 1);
    EXPECT_EQ(answer["INTERSTITIAL_ADS_PER_DAY"].asInt(), 3);
    EXPECT_TRUE(answer["time"].isInt64());

    auto second = client.Get("/kelvaro/qrn/config");
    ASSERT_TRUE(second);
    EXPECT_EQ(UnpackAnswer(std::vector<uint8_t>(second->body.begin(), second->body.end()))["_ID_ADS"].asInt(), 2);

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
    std::string log = server.Log();
    for (const char* line : {"/kelvaro/qrn/config?_ID_ADS=0 -> 200 variant 1 (assigned)",
                             "/kelvaro/qrn/config -> 200 variant 2 (assigned)", "_ID_ADS=two -> 400",
                             "/index.html -> 404", "_ID_ADS=2 -> 200 variant 2\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line << " not in\n" << log;
    }
}

TEST(ConfigServerProgram, RefusesBadCommandLines) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"--port", "80"}, {"--variants", "v.json"}, {"--port", "x", "--variants", "v.json"},
        {"--port", "70000", "--variants", "v.json"}, {"--port", "1", "--variants", "v.json", "--bogus", "1"},
        {"--port"},
    };
    for (const auto& args : cases) {
        pid_t child = fork();
        if (child == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            std::vector<char*> argv{const_cast<char*>(QUARN_CONFIG_SERVER_PATH)};
            for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            execv(QUARN_CONFIG_SERVER_PATH, argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2) << (args.empty() ? "(none)" : args[0]);
    }
}

} // namespace
