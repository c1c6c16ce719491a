/*
 * Checks that kvJsonReader either parses a text or refuses it with a reason, within limits on size
 * and nesting. The tables of good and bad documents run against the default options, a further
 * test changes the limits and the dialect, and the last one calls the depth scan directly. Many
 * cases sit right at a limit or one step past it.
 */
#include "kvlib/json/kvJsonReader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The depth counts only the added brackets, so a depth of 2 gives [[1]]. An inside text with
// brackets of its own nests deeper.
std::string Nested(unsigned depth, const std::string& inside = "1") {
    return std::string(depth, '[') + inside + std::string(depth, ']');
}

} // namespace

// Every document either parses or is refused with a reason; none throws, however it is built.
TEST(kvJsonReader, BadDocumentsAreRefusedWithAReason) {
    struct Case {
        std::string text;
        const char* reasonPiece;
    };
    const unsigned limit = kvJsonReader::DEFAULT_MAX_DEPTH;
    // The object around Nested(limit) adds one level and takes it past the limit. An empty piece
    // is found in every string, so those cases accept whatever reason is given, as long as there
    // is one.
    const Case cases[] = {
        {std::string(5000, '['), "nesting deeper than"},
        {std::string(100000, '{'), "nesting deeper than"},
        {Nested(limit + 1), "nesting deeper than"},
        {"{\"a\":" + Nested(limit) + "}", "nesting deeper than"},
        {"", ""},
        {"{\"a\":1", ""},
        {"{\"a\":1} {\"b\":2}", ""},
        {"[1,2]]", ""},
        {"// note\n{}", ""},
        {"\"unterminated", ""},
        {std::string("{\"a\":\"\xff\xfe\"") + "", ""},
    };
    for (const Case& c : cases) {
        // Starts as 7 so that the null check proves a refused parse resets the result.
        Json::Value root(7);
        std::string error;
        EXPECT_FALSE(kvJsonReader::Parse(c.text, root, &error)) << c.text.substr(0, 40);
        EXPECT_TRUE(root.isNull()) << c.text.substr(0, 40);
        EXPECT_FALSE(error.empty()) << c.text.substr(0, 40);
        EXPECT_NE(error.find(c.reasonPiece), std::string::npos) << error;
    }
}

TEST(kvJsonReader, DocumentsWithinTheLimitsParse) {
    const unsigned limit = kvJsonReader::DEFAULT_MAX_DEPTH;
    const std::string texts[] = {
        Nested(limit),
        // Brackets inside strings, escaped quotes included, are text, not nesting.
        "{\"a\":\"" + std::string(5000, '[') + "\\\"" + std::string(5000, '{') + "\"}",
        "{\"big\":1e308,\"huge\":123456789012345678901234567890,\"tiny\":-1e-300}",
        "{\"s\":\"" + std::string(100000, 'x') + "\"}",
        "  {\"a\":[1,2,{\"b\":null}]}\n",
    };
    for (const std::string& text : texts) {
        Json::Value root;
        std::string error;
        EXPECT_TRUE(kvJsonReader::Parse(text, root, &error)) << text.substr(0, 40) << ": " << error;
    }
    Json::Value root;
    // Leaves out the error argument, which is optional.
    ASSERT_TRUE(kvJsonReader::Parse("{\"a\":[1,{\"b\":\"]\"}]}", root));
    EXPECT_EQ(root["a"][1]["b"].asString(), "]");
}

TEST(kvJsonReader, OptionsSetTheLimitsAndTheDialect) {
    kvJsonReader::Options small;
    small.maxBytes = 10;
    small.maxDepth = 2;
    Json::Value root;
    std::string error;
    // The text is 13 bytes against a limit of 10. The next one has only 7, so there it is the
    // depth of 3 that gets refused, while depth 2 is still allowed.
    EXPECT_FALSE(kvJsonReader::Parse("[1,2,3,4,5,6]", root, &error, small));
    EXPECT_NE(error.find("over the limit"), std::string::npos) << error;
    EXPECT_FALSE(kvJsonReader::Parse("[[[1]]]", root, &error, small));
    EXPECT_NE(error.find("deeper than 2"), std::string::npos) << error;
    EXPECT_TRUE(kvJsonReader::Parse("[[1]]", root, &error, small)) << error;

    kvJsonReader::Options lenient;
    lenient.allowComments = true;
    lenient.failIfExtra = false;
    EXPECT_TRUE(kvJsonReader::Parse("// levels\n{\"a\":1 /* one */}", root, &error, lenient)) << error;
    EXPECT_EQ(root["a"].asInt(), 1);

    kvJsonReader::Options strictKeys;
    strictKeys.rejectDupKeys = true;
    // With the default options a repeated key is accepted; refusing it has to be asked for.
    EXPECT_TRUE(kvJsonReader::Parse("{\"a\":1,\"a\":2}", root, &error));
    EXPECT_FALSE(kvJsonReader::Parse("{\"a\":1,\"a\":2}", root, &error, strictKeys));
}

TEST(kvJsonReader, NestingDepthSkipsStringsAndStopsPastTheLimit) {
    struct Case {
        const char* text;
        unsigned limit;
        unsigned depth;
    };
    // With a limit of 3, six open brackets give 4, because the scan stops once the limit is
    // passed. Closing brackets without a partner must not take the unsigned depth below zero, so
    // "]]]][" gives 1.
    const Case cases[] = {
        {"", 10, 0},        {"1", 10, 0},           {"[]", 10, 1},    {"[{}]", 10, 2},  {"[[][]]", 10, 2},
        {"\"[[[\"", 10, 0}, {"[\"\\\"[\"]", 10, 1}, {"[[[[[[", 3, 4}, {"]]]][", 10, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvJsonReader::NestingDepth(c.text, c.limit), c.depth) << c.text;
}
