/*
 * Feeds JSON texts straight to Variants::Parse, with no server or file involved. Accepted texts
 * fill a map of parameters by variant id and the list of ids to assign. Single entries that cannot
 * be used are dropped with a warning, while a text rejected as a whole gives an error message and
 * leaves the caller's assignment list alone.
 */
#include "tools/config-server/Variants.h"

#include <gtest/gtest.h>

namespace {

TEST(Variants, ReadsVariantsAndTheAssignmentTurn) {
    Variants variants;
    std::string error;
    ASSERT_TRUE(Variants::Parse(R"({"variants": {"1": {"A": 3, "B": -4}, "7": {}}, "assign": [7, 1, 7]})",
                                variants, error));
    // Checked before the lookups, since operator[] adds a missing key: variants[7] would look
    // empty even if 7 had been dropped.
    ASSERT_EQ(variants.variants.size(), 2u);
    EXPECT_EQ(variants.variants[1].at("A"), 3);
    EXPECT_EQ(variants.variants[1].at("B"), -4);
    EXPECT_TRUE(variants.variants[7].empty());
    EXPECT_EQ(variants.assign, (std::vector<int32_t>{7, 1, 7}));
}

TEST(Variants, SkipsWhatIsNotAnInteger) {
    Variants variants;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(
        Variants::Parse(R"({"variants": {"1": {"A": 1.5, "B": "2", "C": 4294967296, "D": 2, "E": true}},
                                   "assign": [1, 3, "1", 1.0]})",
                        variants, error, &warnings));
    // C is 2 to the power of 32, too large for 32 bits, and true does not count as 1.
    EXPECT_EQ(variants.variants[1], (Variants::Params{{"D", 2}}));
    // 3 is no variant and "1" is text; 1.0 is integral and names variant 1.
    EXPECT_EQ(variants.assign, (std::vector<int32_t>{1, 1}));
    // Four for A, B, C and E, two for the 3 and the "1" in the list.
    EXPECT_EQ(warnings.size(), 6u);
}

TEST(Variants, RejectsFilesItCannotServe) {
    struct Case {
        std::string text;
        const char* error;
    };
    // Each error is a piece of the message. The deeply nested texts are also unclosed, yet the
    // depth must be what gets reported.
    const Case cases[] = {
        {"", "not JSON"},
        {"{\"variants\": {", "not JSON"},
        {"[1, 2]", "root is not an object"},
        {"{}", "\"variants\" is missing"},
        {R"({"variants": []})", "\"variants\" is missing"},
        {R"({"variants": {"0": {}}})", "not a positive integer"},
        {R"({"variants": {"-1": {}}})", "not a positive integer"},
        {R"({"variants": {"x": {}}})", "not a positive integer"},
        {R"({"variants": {"99999999999": {}}})", "not a positive integer"},
        {R"({"variants": {"1": 3}})", "variant 1 is not an object"},
        {R"({"variants": {"1": {}}, "assign": 1})", "\"assign\" is not an array"},
        {R"({"variants": {"1": {}, "1": {}}})", "not JSON"},
        // Once an abort at start, and a 500 without a word when edited in.
        {std::string(5000, '['), "nesting deeper than"},
        {"{\"variants\": {\"1\": " + std::string(3000, '{'), "nesting deeper than"},
    };
    for (const Case& c : cases) {
        Variants variants;
        // A marker found in no case, to show that a failed parse did not touch the list.
        variants.assign = {42};
        std::string error;
        EXPECT_FALSE(Variants::Parse(c.text, variants, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave " << error;
        EXPECT_EQ(variants.assign, std::vector<int32_t>{42}) << "changed on failure: " << c.text;
    }
}

} // namespace
