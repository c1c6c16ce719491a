#include "SdkTestSupport.h"

#include "platform/sdk/JsonLines.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {

using platform::JsonLine;
using platform::JsonLinesFile;

TEST(JsonLine, KeepsTheOrderAndTheTypesOfItsValues) {
    JsonLine nested;
    nested.add("z", 1).add("a", 2.0);
    JsonLine line;
    line.add("name", "level_end").add("count", int64_t{3}).add("ratio", 0.5).add("done", true);
    line.addEncoded("params", nested.str());
    EXPECT_EQ(line.str(),
              R"({"name":"level_end","count":3,"ratio":0.5,"done":true,"params":{"z":1,"a":2.0}})");
}

TEST(JsonLine, EscapesTextsAndKeepsUtf8) {
    JsonLine line;
    line.add("text", "say \"hi\"\nnow\t\\ é \x01");
    Json::Value parsed;
    std::istringstream stream(line.str());
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), stream, &parsed, nullptr));
    EXPECT_EQ(parsed["text"].asString(), "say \"hi\"\nnow\t\\ é \x01");
    EXPECT_EQ(line.str().find('\n'), std::string::npos);
    EXPECT_NE(line.str().find("é"), std::string::npos);
}

TEST(JsonLinesFile, AppendsLinesAcrossInstances) {
    SdkTempDir dir;
    std::string path = dir.path + "events.jsonl";
    {
        JsonLinesFile file(path);
        EXPECT_TRUE(file.append(JsonLine().add("n", 1)));
        // Flushed at once: readable while the file is still open.
        EXPECT_EQ(ReadText(path), "{\"n\":1}\n");
    }
    JsonLinesFile again(path);
    EXPECT_TRUE(again.append(JsonLine().add("n", 2)));
    EXPECT_EQ(ReadText(path), "{\"n\":1}\n{\"n\":2}\n");
}

TEST(JsonLinesFile, AnUnwritablePathFailsWithOneLogLine) {
    SdkTempDir dir;
    engine::LogCapture logs;
    JsonLinesFile file(dir.path + "no/such/dir/events.jsonl");
    EXPECT_FALSE(file.append(JsonLine().add("n", 1)));
    EXPECT_FALSE(file.append(JsonLine().add("n", 2)));
    EXPECT_EQ(logs.count("cannot write"), 1u);
}

} // namespace
