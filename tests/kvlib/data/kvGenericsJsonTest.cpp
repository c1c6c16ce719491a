/*
 * Checks how two JSON trees are merged into a new one, with the second laid over the first.
 * Objects combine key by key and arrays index by index, unless an array's key is listed in the
 * third argument, which makes it append. The rest covers roots that are not objects and values
 * whose kinds clash.
 */
#include "kvlib/data/kvGenerics.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

// A parse error is reported as a test failure but does not stop the test; the value is returned
// regardless.
Json::Value Parse(const std::string& text) {
    Json::Value value;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(text, value)) << text;
    return value;
}

} // namespace

TEST(kvGenericsMergeJson, MergesObjectsAndArrays) {
    Json::Value base = Parse(R"({"a":[1,2],"b":{"c":1}})");
    Json::Value overlay = Parse(R"({"a":[3],"b":{"d":2}})");
    // By index, 3 replaces the 1 and the 2 stays, giving [3,2]. With "a" listed, the 3 goes after
    // both, giving [1,2,3].
    EXPECT_EQ(kvGenerics::MergeJson(base, overlay, {}), Parse(R"({"a":[3,2],"b":{"c":1,"d":2}})"));
    EXPECT_EQ(kvGenerics::MergeJson(base, overlay, {"a"}), Parse(R"({"a":[1,2,3],"b":{"c":1,"d":2}})"));
    // The inputs are not touched.
    EXPECT_EQ(base, Parse(R"({"a":[1,2],"b":{"c":1}})"));
}

TEST(kvGenericsMergeJson, ElementWiseMergeOfArrays) {
    Json::Value base = Parse(R"({"l":[{"x":1},5,[9]]})");
    Json::Value overlay = Parse(R"({"l":[{"y":2},6,[8],7]})");
    // Objects merge, scalars are replaced, nested arrays are left (only objects merge), extras append.
    EXPECT_EQ(kvGenerics::MergeJson(base, overlay, {}), Parse(R"({"l":[{"x":1,"y":2},6,[9],7]})"));
}

TEST(kvGenericsMergeJson, NullAndNonObjectRoots) {
    Json::Value overlay = Parse(R"({"k":1})");
    // A null base yields the overlay. In the other cases here, where one side is null or an array,
    // the base comes back unchanged.
    EXPECT_EQ(kvGenerics::MergeJson(Json::Value(), overlay, {}), overlay);
    Json::Value base = Parse(R"({"k":0})");
    EXPECT_EQ(kvGenerics::MergeJson(base, Json::Value(), {}), base);
    EXPECT_EQ(kvGenerics::MergeJson(base, Parse("[1]"), {}), base);
    EXPECT_EQ(kvGenerics::MergeJson(Parse("[1]"), overlay, {}), Parse("[1]"));
}

TEST(kvGenericsMergeJson, ConflictsAreLoggedAndResolved) {
    struct Case {
        const char* base;
        const char* overlay;
        const char* expected;
        const char* message;
    };
    // A container in the base survives a clash with another kind, while a scalar gives way to the
    // overlay. Replacing one scalar by another, even of a different type, is not a conflict and
    // logs nothing.
    const Case cases[] = {
        {R"({"o":{"a":1}})", R"({"o":3})", R"({"o":{"a":1}})", "one of the object will disappear"},
        {R"({"l":[1]})", R"({"l":{"a":1}})", R"({"l":[1]})", "one of the array will disappear"},
        {R"({"s":1})", R"({"s":[1]})", R"({"s":[1]})", "one of the array/object will diseappear"},
        {R"({"s":1})", R"({"s":"x"})", R"({"s":"x"})", nullptr},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps an earlier message from satisfying a later check.
        engine::LogCapture log;
        EXPECT_EQ(kvGenerics::MergeJson(Parse(c.base), Parse(c.overlay), {}), Parse(c.expected)) << c.base;
        if (c.message) {
            EXPECT_TRUE(log.contains(c.message)) << c.base << " " << log.text();
        } else {
            EXPECT_EQ(log.text(), "");
        }
    }
}
