// The web build's page is served from another origin than the configuration server: every answer
// must let a browser read it, and a preflight must be answered rather than refused.
#include "tests/kvlib/data/TempDirectory.h"
#include "tests/tools/config-server/ConfigServerTestSupport.h"
#include "tests/tools/config-server/ServerProcess.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConfigServerBrowserHeaders, EveryAnswerAllowsAnyOriginAndPreflightsAreAnswered) {
    TempDirectory dir;
    std::string variants = dir.File("variants.json");
    WriteText(variants, TWO_VARIANTS);
    ServerProcess server(dir, variants);
    ASSERT_GT(server.Port(), 0) << server.Log();
    httplib::Client client("127.0.0.1", server.Port());
    const httplib::Headers fromPage{{"Origin", "http://127.0.0.1:8000"}};

    struct Case {
        const char* path;
        int status;
    };
    for (const Case& c : {Case{"/kelvaro/qrn/config?_ID_ADS=0", 200},
                          Case{"/kelvaro/qrn/config?_ID_ADS=two", 400}, Case{"/index.html", 404}}) {
        auto answer = client.Get(c.path, fromPage);
        ASSERT_TRUE(answer) << c.path;
        EXPECT_EQ(answer->status, c.status) << c.path;
        EXPECT_EQ(answer->get_header_value("Access-Control-Allow-Origin"), "*") << c.path;
    }

    httplib::Headers preflight = fromPage;
    preflight.emplace("Access-Control-Request-Method", "GET");
    preflight.emplace("Access-Control-Request-Headers", "user-agent");
    auto answer = client.Options("/kelvaro/qrn/config?_ID_ADS=0", preflight);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 204);
    EXPECT_EQ(answer->get_header_value("Access-Control-Allow-Origin"), "*");
    EXPECT_NE(answer->get_header_value("Access-Control-Allow-Methods").find("GET"), std::string::npos);
    EXPECT_FALSE(answer->get_header_value("Access-Control-Allow-Headers").empty());
    // A preflight hands out no configuration (and assigns no variant).
    EXPECT_TRUE(answer->body.empty());
}

} // namespace
