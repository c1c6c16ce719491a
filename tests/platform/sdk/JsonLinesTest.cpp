/*
 * Checks a builder that turns members into the text of one JSON object, and a file that takes such
 * objects one per line. The builder tests compare its text with exact strings, with what the JSON
 * library parses back and with what the library's own writer produces. The file tests read the
 * path back from disk with ReadText, or count the log lines left by appends that fail.
 */
#include "SdkTestSupport.h"

#include "platform/sdk/JsonLines.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using platform::JsonLine;
using platform::JsonLinesFile;

// The exact text is compared because a parsed Json::Value sorts its members by key and would hide
// a wrong order. "z" comes before "a" for the same reason, and 2.0 must keep its point so that it
// stays apart from the whole number 1.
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
    // A raw line break inside a text would split one record in two for a reader that goes line by
    // line.
    EXPECT_EQ(line.str().find('\n'), std::string::npos);
    EXPECT_NE(line.str().find("é"), std::string::npos);
}

// The line's own writing of texts, whole numbers and flags gives what the JSON library writes.
TEST(JsonLine, EncodesEveryKindOfValueAsTheJsonLibraryDoes) {
    Json::StreamWriterBuilder library;
    library["indentation"] = "";
    library["emitUTF8"] = true;
    // Counting starts at 1 because the zero byte has its own case below, built with the explicit
    // length 12 so that the text does not end at the zero. The bytes from 0x80 up, in rising
    // order, are not valid UTF-8, so this also covers broken input.
    std::string everyByte;
    for (int c = 1; c < 256; ++c)
        everyByte += static_cast<char>(c);
    Json::Value object;
    object["b"] = "x\ty";
    object["a"] = Json::Value(Json::arrayValue);
    object["a"].append(1.25);
    const Json::Value values[] = {Json::Value(),
                                  Json::Value(true),
                                  Json::Value(false),
                                  Json::Value(0),
                                  Json::Value(-17),
                                  Json::Value(Json::Int64{INT64_MIN}),
                                  Json::Value(Json::Int64{INT64_MAX}),
                                  Json::Value(Json::UInt64{UINT64_MAX}),
                                  Json::Value(""),
                                  Json::Value("plain"),
                                  Json::Value("say \"hi\"\n\\ \b\f\r\t \x01\x1f\x7f é 中 /"),
                                  Json::Value(std::string("nul \0 inside", 12)),
                                  Json::Value("broken \xc3 \xff utf-8"),
                                  Json::Value(everyByte),
                                  Json::Value(0.1),
                                  Json::Value(-2.5e300),
                                  object};
    for (const Json::Value& value : values)
        EXPECT_EQ(JsonLine::encode(value), Json::writeString(library, value)) << value.toStyledString();

    // Keys need the same escaping as values, so the awkward text is used once as each.
    JsonLine line;
    line.add(everyByte, int64_t{-3}).add("k", everyByte);
    EXPECT_EQ(line.str(), "{" + Json::writeString(library, Json::Value(everyByte)) +
                              ":-3,\"k\":" + Json::writeString(library, Json::Value(everyByte)) + "}");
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
    // A second instance on the same path must add to the first one's line, not start the file
    // over.
    JsonLinesFile again(path);
    EXPECT_TRUE(again.append(JsonLine().add("n", 2)));
    EXPECT_EQ(ReadText(path), "{\"n\":1}\n{\"n\":2}\n");
}

TEST(JsonLinesFile, AnUnwritablePathFailsWithOneLogLine) {
    SdkTempDir dir;
    engine::LogCapture logs;
    // The parent directories do not exist, so both appends fail, yet only the first failure may
    // reach the log.
    JsonLinesFile file(dir.path + "no/such/dir/events.jsonl");
    EXPECT_FALSE(file.append(JsonLine().add("n", 1)));
    EXPECT_FALSE(file.append(JsonLine().add("n", 2)));
    EXPECT_EQ(logs.count("cannot write"), 1u);
}

} // namespace
