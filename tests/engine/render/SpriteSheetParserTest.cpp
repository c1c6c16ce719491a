/*
 * Feeds plist text straight to the parser, with no files involved, and checks the frames, metadata
 * and brace-written numbers it yields. Damage is expected to act at two levels: one unusable frame
 * is dropped with a log line while its neighbours survive, whereas a broken document, or one
 * without a frames dictionary, fails as a whole and leaves the caller's data as it was. The last
 * test damages the sample sheet at random to look for inputs that slip between those two.
 */
#include "engine/render/SpriteSheetParser.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace engine {
namespace {

// The three entries differ on purpose: circle3.png has plain values, arrow.png has spaces inside
// its braces, a negative fractional offset and a rotation, and bare.png has nothing but its frame.
const char* const SHEET = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>circle3.png</key>
        <dict>
            <key>frame</key><string>{{2,4},{3,3}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><false/>
            <key>sourceColorRect</key><string>{{0,0},{3,3}}</string>
            <key>sourceSize</key><string>{3,3}</string>
        </dict>
        <key>arrow.png</key>
        <dict>
            <key>frame</key><string>{ {10, 0}, {5, 7} }</string>
            <key>offset</key><string>{-1.5,2}</string>
            <key>rotated</key><true/>
            <key>sourceColorRect</key><string>{{0,1},{5,7}}</string>
            <key>sourceSize</key><string>{8,12}</string>
        </dict>
        <key>bare.png</key>
        <dict>
            <key>frame</key><string>{{0,20},{4,2}}</string>
        </dict>
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>textureFileName</key><string>1_0.png</string>
        <key>size</key><string>{64,32}</string>
    </dict>
</dict>
</plist>
)";

TEST(SheetParse, ReadsFramesInOrderWithAllFields) {
    SheetData sheet;
    ASSERT_TRUE(SpriteSheetParser::parse(std::string(SHEET), sheet));
    ASSERT_EQ(sheet.frames.size(), 3u);
    const SheetFrame& c = sheet.frames[0];
    EXPECT_EQ(c.name, "circle3.png");
    EXPECT_EQ(c.frame, Rect(2, 4, 3, 3));
    EXPECT_FALSE(c.rotated);
    // Frames keep the order of the document, so arrow.png stays second although it sorts before
    // circle3.png.
    const SheetFrame& a = sheet.frames[1];
    EXPECT_EQ(a.name, "arrow.png");
    EXPECT_EQ(a.frame, Rect(10, 0, 5, 7));
    EXPECT_EQ(a.offset, Vec2(-1.5f, 2));
    EXPECT_TRUE(a.rotated);
    EXPECT_EQ(a.sourceColorRect, Rect(0, 1, 5, 7));
    EXPECT_EQ(a.sourceSize, Size(8, 12));
    // Optional keys missing: untrimmed and upright.
    const SheetFrame& b = sheet.frames[2];
    EXPECT_EQ(b.offset, Vec2());
    EXPECT_FALSE(b.rotated);
    // With no sourceSize given, the frame's own 4 x 2 is used.
    EXPECT_EQ(b.sourceSize, Size(4, 2));
    EXPECT_EQ(sheet.format, 2);
    EXPECT_EQ(sheet.textureFileName, "1_0.png");
    EXPECT_EQ(sheet.textureSize, Size(64, 32));
}

TEST(SheetParse, BraceForms) {
    // Vector cases keep their expected value in rect.origin; the rect's size is not compared for
    // them.
    struct Case {
        const char* text;
        bool isRect, ok;
        Rect rect;
    };
    // Spaces are allowed around numbers and braces, but the count of numbers and the braces must
    // match exactly. The "nan" case matters because common float parsers accept that word as a
    // number.
    const Case cases[] = {
        {"{{1,2},{3,4}}", true, true, Rect(1, 2, 3, 4)},
        {" { { -1.5 , 2 } , { 3 , 4.25 } } ", true, true, Rect(-1.5f, 2, 3, 4.25f)},
        {"{{1,2},{3}}", true, false, {}},
        {"{{1,2},{3,4}", true, false, {}},
        {"{{1,2},{3,4,5}}", true, false, {}},
        {"{{a,2},{3,4}}", true, false, {}},
        {"{{1,2},{3,nan}}", true, false, {}},
        {"", true, false, {}},
        {"{5,6}", false, true, Rect(5, 6, 0, 0)},
        {"{5,6,7}", false, false, {}},
        {"5,6", false, false, {}},
        {"{5 6}", false, false, {}},
    };
    for (const Case& c : cases) {
        if (c.isRect) {
            Rect r;
            EXPECT_EQ(SpriteSheetParser::parseRect(c.text, r), c.ok) << c.text;
            // After a refused text the output value is not examined, so these cases promise
            // nothing about it.
            if (c.ok) {
                EXPECT_EQ(r, c.rect) << c.text;
            }
        } else {
            Vec2 v;
            EXPECT_EQ(SpriteSheetParser::parseVec(c.text, v), c.ok) << c.text;
            if (c.ok) {
                EXPECT_EQ(v, c.rect.origin) << c.text;
            }
        }
    }
}

TEST(SheetParse, BadFramesAreSkippedWithALogLine) {
    // Four ways to be unusable: no frame key, a letter in place of a number, a negative width, and
    // a string where a dictionary belongs. The good frame comes last, which shows that parsing
    // goes on after the bad ones.
    std::string text = R"(<plist><dict><key>frames</key><dict>
        <key>nofr.png</key><dict><key>offset</key><string>{0,0}</string></dict>
        <key>badfr.png</key><dict><key>frame</key><string>{{0,0},{x,1}}</string></dict>
        <key>neg.png</key><dict><key>frame</key><string>{{0,0},{-2,1}}</string></dict>
        <key>notdict.png</key><string>hello</string>
        <key>good.png</key><dict><key>frame</key><string>{{1,1},{2,2}}</string></dict>
        </dict></dict></plist>)";
    SheetData sheet;
    LogCapture logs;
    ASSERT_TRUE(SpriteSheetParser::parse(text, sheet));
    ASSERT_EQ(sheet.frames.size(), 1u);
    EXPECT_EQ(sheet.frames[0].name, "good.png");
    // One line for each dropped frame, so four.
    EXPECT_EQ(logs.count("sheet: bad frame"), 4u);
}

TEST(SheetParse, MalformedDocumentsFailAndLeaveTheOutputAlone) {
    const char* const cases[] = {
        "",
        "not xml at all",
        "<plist><dict><key>frames</key><dict>",
        "<plist><dict><key>metadata</key><dict/></dict></plist>",
        "<plist><dict><key>frames</key><string>x</string></dict></plist>",
        "<other><dict><key>frames</key><dict/></dict></other>",
    };
    for (const char* text : cases) {
        SheetData sheet;
        // The 7 is planted beforehand: a parse that cleared or filled the structure before
        // noticing the error would change it.
        sheet.format = 7;
        LogCapture logs;
        EXPECT_FALSE(SpriteSheetParser::parse(std::string(text), sheet)) << text;
        EXPECT_EQ(sheet.format, 7) << text;
    }
}

TEST(SheetParse, ArbitraryDamageNeverCrashes) {
    // The seed is fixed, so each run produces the same 300 damaged texts and a failure can be
    // repeated.
    std::mt19937 rng(5);
    std::string base = SHEET;
    for (int n = 0; n < 300; ++n) {
        std::string text = base;
        for (int k = 0; k < 8; ++k)
            text[rng() % text.size()] = char(rng());
        // The new length lies between 0 and one less than the old one, so the text can end
        // anywhere, even before its first character.
        text.resize(rng() % text.size());
        SheetData sheet;
        LogCapture logs;
        // Either result is acceptable here. What counts is that frames which do get through have
        // no negative size; a NaN size would fail as well, since comparing it with 0 is false.
        if (SpriteSheetParser::parse(text, sheet))
            for (const SheetFrame& f : sheet.frames) {
                EXPECT_GE(f.frame.size.width, 0);
                EXPECT_GE(f.frame.size.height, 0);
            }
    }
}

} // namespace
} // namespace engine
