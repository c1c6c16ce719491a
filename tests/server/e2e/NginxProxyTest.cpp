// The tests' nginx in front of small loopback upstreams: what it passes on, what it refuses before
// the upstream, and how it spreads requests over two upstreams when one goes down.
#include "tests/server/support/NginxProxy.h"
#include "tests/server/e2e/LoopbackUpstream.h"
#include "tests/server/support/HttpTestClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

class NginxProxyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (NginxProxy::Program().empty()) {
            if (NginxProxy::Required()) FAIL() << "nginx not found and QUARN_REQUIRE_SERVICES=1";
            GTEST_SKIP() << "nginx not found, skipped";
        }
    }

    void Start(NginxProxyOptions options) {
        for (auto& upstream : upstreams)
            options.upstreamPorts.push_back(upstream->Port());
        ASSERT_TRUE(proxy.Start(options)) << proxy.Why();
    }

    std::vector<std::unique_ptr<LoopbackUpstream>> upstreams;
    NginxProxy proxy;
};

TEST_F(NginxProxyTest, PassesRequestsOnWithTheClientAddressAndKeepsTheConnection) {
    upstreams.push_back(std::make_unique<LoopbackUpstream>("a"));
    Start({});
    HttpTestClient client(proxy.Port());
    HttpTestAnswer answer;
    ASSERT_TRUE(client.Send("GET", "/v1/health?x=1", {}, "", answer));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "upstream=a path=/v1/health?x=1 body=0 xff=127.0.0.1");
    // A forged X-Forwarded-For is replaced, not extended: the server reads the proxy's word only.
    ASSERT_TRUE(client.Send("POST", "/v1/events", {{"X-Forwarded-For", "203.0.113.9"}},
                            std::string(1000, 'x'), answer));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "upstream=a path=/v1/events body=1000 xff=127.0.0.1");
    EXPECT_EQ(upstreams[0]->Requests(), 2);
    // The access line is written after the answer has gone.
    for (int wait = 0; wait < 200 && proxy.AccessLog().find("/v1/events") == std::string::npos; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(proxy.AccessLog().find("/v1/events"), std::string::npos);
}

TEST_F(NginxProxyTest, RefusesAnOversizedBodyWithoutReachingTheUpstream) {
    upstreams.push_back(std::make_unique<LoopbackUpstream>("a"));
    NginxProxyOptions options;
    options.maxBodySize = "4k";
    Start(options);
    HttpTestClient client(proxy.Port());
    HttpTestAnswer answer;
    ASSERT_TRUE(client.Send("PUT", "/v1/me/saves/main", {}, std::string(4096, 'x'), answer));
    EXPECT_EQ(answer.status, 200);
    ASSERT_TRUE(client.Send("PUT", "/v1/me/saves/main", {}, std::string(4097, 'x'), answer));
    EXPECT_EQ(answer.status, 413);
    EXPECT_EQ(upstreams[0]->Requests(), 1);
}

TEST_F(NginxProxyTest, SpreadsOverBothUpstreamsAndGoesOnWhenOneIsDown) {
    upstreams.push_back(std::make_unique<LoopbackUpstream>("a"));
    upstreams.push_back(std::make_unique<LoopbackUpstream>("b"));
    Start({});
    HttpTestClient client(proxy.Port());
    HttpTestAnswer answer;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(client.Send("GET", "/", {}, "", answer));
        ASSERT_EQ(answer.status, 200);
    }
    EXPECT_GT(upstreams[0]->Requests(), 0);
    EXPECT_GT(upstreams[1]->Requests(), 0);
    upstreams[1]->Stop();
    const int before = upstreams[0]->Requests();
    // Nothing reaches the stopped one, and no request fails for it: a rolling restart's property.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(client.Send("POST", "/v1/events", {}, "{}", answer));
        ASSERT_EQ(answer.status, 200) << answer.body;
        EXPECT_EQ(answer.body.rfind("upstream=a", 0), 0u);
    }
    EXPECT_EQ(upstreams[0]->Requests(), before + 20);
}

TEST_F(NginxProxyTest, LimitsTheRequestRateOfOneAddressPastItsBurst) {
    upstreams.push_back(std::make_unique<LoopbackUpstream>("a"));
    NginxProxyOptions options;
    options.requestsPerSecond = 1;
    options.burst = 5;
    Start(options);
    HttpTestClient client(proxy.Port());
    HttpTestAnswer answer;
    int served = 0, limited = 0;
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(client.Send("GET", "/", {}, "", answer));
        served += answer.status == 200;
        limited += answer.status == 429;
    }
    // The burst and perhaps one more from the second that passed; never all of them.
    EXPECT_GE(served, 6);
    EXPECT_LE(served, 7);
    EXPECT_EQ(served + limited, 12);
    EXPECT_EQ(upstreams[0]->Requests(), served);
}

} // namespace
