/*
 * Checks a bitmap-font label that colours parts of its text through color tags and shrinks or
 * grows to fit a width. The label tests build a label from a generated font and read the colours
 * back from the glyph quads, so they cover the whole way from tagged string to drawn vertices. The
 * ConvertColors tests call the tag parser directly and compare the plain text and the positions of
 * the colour changes. The remaining tests check the scale that the fitting methods choose,
 * including where nothing fits.
 */
#include "kvlib/text/kvLabel.h"

#include "TextTestEnv.h"

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace engine {
// googletest finds this printer by argument-dependent lookup, which is why it stands in the
// colour's own namespace. The casts make the channels print as numbers; 8-bit channels would
// otherwise come out as characters.
inline std::ostream& operator<<(std::ostream& os, const Color4B& c) {
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}
} // namespace engine

namespace {

using engine::Color4B;

const Color4B RED(255, 0, 0, 0);

// Gives its tests a font file on disk and the log capture of the base fixture. The base SetUp runs
// before WriteFont, so the font is written into an environment that is already prepared.
class kvLabelTest : public texttest::TextFixture {
  protected:
    void SetUp() override {
        TextFixture::SetUp();
        WriteFont("eu");
        font = "fonts/eu.fnt";
    }

    // The result can be null when the font is missing, so callers assert it before use. The RefPtr
    // holds a reference for as long as the test needs the label.
    engine::RefPtr<kvLabel> Make(const std::string& text, float maxWidth = 0) {
        return engine::RefPtr<kvLabel>(
            kvLabel::createWithBMFont(font, text, engine::TextHAlignment::LEFT, maxWidth));
    }

    // The colour of every visible letter's quad, in letter order.
    static std::vector<Color4B> GlyphColors(const kvLabel& label) {
        std::vector<Color4B> out;
        for (const auto& letter : label.getLetters()) {
            // Spaces and line breaks have no quad, so their batch and quad indices must not be
            // followed. This is why the ten characters of "plain text" give nine colours.
            if (!letter.valid) {
                continue;
            }
            const auto& quad = label.getGlyphBatches()[static_cast<size_t>(letter.batchIndex)]
                                   .quads[static_cast<size_t>(letter.quadIndex)];
            // The four corners have to agree, which lets the first one stand for the whole glyph
            // in the result.
            for (const Color4B& corner : quad.colors) {
                EXPECT_EQ(corner, quad.colors[0]);
            }
            out.push_back(quad.colors[0]);
        }
        return out;
    }

    static std::vector<Color4B> Repeat(Color4B color, size_t count) {
        return std::vector<Color4B>(count, color);
    }
    // The first list is taken by value, so it can be extended and returned without touching the
    // caller's list.
    static std::vector<Color4B> Join(std::vector<Color4B> a, const std::vector<Color4B>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    std::string font;
};

TEST_F(kvLabelTest, PlainTextKeepsTheLabelsColour) {
    auto label = Make("plain text");
    ASSERT_TRUE(label);
    label->setColor({10, 20, 30});
    label->setOpacity(200);
    EXPECT_EQ(label->getString(), "plain text");
    EXPECT_EQ(GlyphColors(*label), Repeat(Color4B(10, 20, 30, 200), 9));
    EXPECT_TRUE(label->GetColorChanges().empty());
}

TEST_F(kvLabelTest, ShortSpanColoursOneWordAtTheLabelsOpacity) {
    auto label = Make("go <color=#ff0000>red</color> now");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getString(), "go red now");
    EXPECT_EQ(label->GetTaggedString(), "go <color=#ff0000>red</color> now");
    const Color4B white(255, 255, 255, 255);
    EXPECT_EQ(GlyphColors(*label),
              Join(Join(Repeat(white, 2), Repeat(Color4B(255, 0, 0, 255), 3)), Repeat(white, 3)));
    // Changing the opacity after creation has to recolour the existing quads. A six-digit colour
    // brings no alpha of its own, so red follows the label from 255 to 100 just as the white text
    // does.
    label->setOpacity(100);
    EXPECT_EQ(GlyphColors(*label),
              Join(Join(Repeat(Color4B(255, 255, 255, 100), 2), Repeat(Color4B(255, 0, 0, 100), 3)),
                   Repeat(Color4B(255, 255, 255, 100), 3)));
}

TEST_F(kvLabelTest, LongSpanKeepsItsOwnAlphaWhateverTheOpacity) {
    auto label = Make("a<color=#00ff0080>bc</color>");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getString(), "abc");
    // The two trailing digits, 80, are hexadecimal for 128. That alpha stays at both opacities,
    // while the untagged "a" changes with the label.
    for (uint8_t opacity : {255, 40}) {
        label->setOpacity(opacity);
        EXPECT_EQ(GlyphColors(*label),
                  (std::vector<Color4B>{Color4B(255, 255, 255, opacity), Color4B(0, 255, 0, 0x80),
                                        Color4B(0, 255, 0, 0x80)}));
    }
}

TEST_F(kvLabelTest, NewColourReachesTheTextOutsideTheSpans) {
    auto label = Make("ab<color=#ff0000>cd</color>ef");
    ASSERT_TRUE(label);
    // The text outside the spans is not fixed when the label is created: it follows a later
    // setColor, while the span keeps its red.
    label->setColor({0, 0, 255});
    const Color4B blue(0, 0, 255, 255);
    EXPECT_EQ(GlyphColors(*label),
              Join(Join(Repeat(blue, 2), Repeat(Color4B(255, 0, 0, 255), 2)), Repeat(blue, 2)));
}

TEST_F(kvLabelTest, SpanAfterALineBreakColoursItsFirstVisibleLetter) {
    // The line break is letter 2 and has no quad, and the span starts at position 3. Counting
    // quads instead of letters would start the red one glyph late.
    auto label = Make("ab\n<color=#ff0000>cd</color>");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_EQ(GlyphColors(*label),
              Join(Repeat(Color4B(255, 255, 255, 255), 2), Repeat(Color4B(255, 0, 0, 255), 2)));
    // Also when the change sits on a space.
    auto spaced = Make("a<color=#ff0000> b</color>");
    // The change is at position 1, on the space, where there is nothing to colour. It has to carry
    // over to "b" at position 2.
    EXPECT_EQ(GlyphColors(*spaced),
              (std::vector<Color4B>{Color4B(255, 255, 255, 255), Color4B(255, 0, 0, 255)}));
}

TEST_F(kvLabelTest, OpacityModifyingColourScalesTheSpans) {
    auto label = Make("a<color=#ff8040>b</color><color=#ff000080>c</color>");
    ASSERT_TRUE(label);
    label->setOpacityModifyRGB(true);
    label->setOpacity(128);
    // With this mode on, the colour channels are multiplied by alpha / 255. For "b", ff8040 is
    // (255, 128, 64), and at 128 it becomes (128, 64, 32).
    EXPECT_EQ(GlyphColors(*label),
              (std::vector<Color4B>{Color4B(128, 128, 128, 128), Color4B(128, 64, 32, 128),
                                    Color4B(128, 0, 0, 0x80)}));
}

TEST_F(kvLabelTest, UnpairedTagsAreLogged) {
    auto open = Make("x<color=#ff0000>to the end");
    ASSERT_TRUE(open);
    EXPECT_TRUE(logs.contains("mismatch <color></color> in x<color=#ff0000>to the end"));
    EXPECT_EQ(open->getString(), "xto the end");
    // An opening without a closing is logged but still takes effect up to the last letter.
    std::vector<Color4B> colors = GlyphColors(*open);
    EXPECT_EQ(colors.front(), Color4B(255, 255, 255, 255));
    EXPECT_EQ(colors.back(), Color4B(255, 0, 0, 255));

    auto stray = Make("a</color>b");
    EXPECT_TRUE(logs.contains("<color></color> mismatch in a</color>b"));
    EXPECT_EQ(stray->getString(), "a</color>b");
}

TEST(kvLabelConvertColors, PositionsAndCutTags) {
    engine::LogCapture logs;
    struct Case {
        const char* text;
        const char* plain;
        kvLabel::ColorChanges changes;
    };
    // Alpha 0 is how a change without its own alpha is recorded, so six-digit colours and closings
    // carry it, while an eight-digit colour keeps its last two digits. The calls below pass a
    // default with alpha 255, and the closings still record 0.
    const Color4B def(1, 2, 3, 0);
    // In the emoji case "x" is at 1, its closing at 2, the emoji fills 2 and 3, and "y" is at 4.
    // In the stray case the kept closing has eight characters, so "c" comes at 1 + 8 + 1 = 10.
    const Case cases[] = {
        {"", "", {}},
        {"abc<color=#ff", "abc<color=#ff", {}},
        {"<color=#", "<color=#", {}},
        {"<color=#1234567", "<color=#1234567", {}},
        {"<color=#123456>", "", {{0, Color4B(0x12, 0x34, 0x56, 0)}}},
        {"<color=#12345678>x", "x", {{0, Color4B(0x12, 0x34, 0x56, 0x78)}}},
        // Positions count UTF-16 units of the tag-free text: "é" is one, the emoji two.
        {"\xC3\xA9<color=#ff0000>x</color>\xF0\x9F\x98\x80<color=#00ff00>y</color>",
         "\xC3\xA9x\xF0\x9F\x98\x80y",
         {{1, Color4B(255, 0, 0, 0)}, {2, def}, {4, Color4B(0, 255, 0, 0)}, {5, def}}},
        // Spans do not nest: the inner opening pairs with the first closing.
        {"<color=#ff0000>a<color=#00ff00>b</color>c</color>",
         "abc",
         {{0, Color4B(255, 0, 0, 0)}, {1, Color4B(0, 255, 0, 0)}, {2, def}, {3, def}}},
        // A stray closing stays in the text and counts in the positions after it.
        {"a</color>b<color=#ff0000>c</color>", "a</color>bc", {{10, Color4B(255, 0, 0, 0)}, {11, def}}},
        // A tag would end inside the emoji: it is no tag.
        {"<color=#ff00ff0\xF0\x9F\x98\x80x", "<color=#ff00ff0\xF0\x9F\x98\x80x", {}},
        {"<color=#ff00\xF0\x9F\x98\x80>x", "<color=#ff00\xF0\x9F\x98\x80>x", {}},
        // A later change at the same position replaces the earlier one.
        {"<color=#ff0000></color>z", "z", {{0, def}}},
    };
    for (const Case& c : cases) {
        // The map starts with a leftover entry to show that the call discards old content before
        // it adds its own.
        kvLabel::ColorChanges changes{{99, def}};
        EXPECT_EQ(kvLabel::ConvertColors(c.text, changes, Color4B(1, 2, 3, 255)), c.plain) << c.text;
        EXPECT_EQ(changes, c.changes) << c.text;
    }
}

TEST(kvLabelConvertColors, MalformedUtf8KeepsTheValidStart) {
    engine::LogCapture logs;
    kvLabel::ColorChanges changes;
    // The text is cut at the invalid byte, so " tail" is lost too, but the two changes before it,
    // at the opening and the closing, survive.
    EXPECT_EQ(kvLabel::ConvertColors("<color=#ff0000>ok</color>\xFF tail", changes, Color4B()), "ok");
    EXPECT_TRUE(logs.contains("couldn't convert to utf16?"));
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(kvLabelTest, ScaleToFitTable) {
    auto label = Make("abcdefghij");
    ASSERT_TRUE(label);
    const float w = label->getContentSize().width;
    ASSERT_GT(w, 0);
    struct Case {
        float width, minScale, maxScale, expected;
    };
    // The wanted scale is the target width over the label's width, then held within the bounds,
    // where -1 means no bound. Twice the width gives 2 when unbounded, 1 with a maximum of 1, and
    // 3 with a minimum of 3. A width of 0 ends at MIN_FIT_SCALE.
    const Case cases[] = {
        {w / 2, -1, 1, 0.5f}, {w * 2, -1, 1, 1},       {w * 2, -1, -1, 2},
        {w * 2, 3, -1, 3},    {w / 4, 0.5f, -1, 0.5f}, {0, -1, -1, kvLabel::MIN_FIT_SCALE},
    };
    for (const Case& c : cases) {
        // Starting from an unrelated scale shows that the result replaces the old scale and does
        // not build on it.
        label->setScale(7);
        label->ScaleToFit(c.width, c.minScale, c.maxScale);
        EXPECT_FLOAT_EQ(label->getScale(), c.expected) << c.width << " " << c.minScale << " " << c.maxScale;
    }
    EXPECT_FALSE(logs.contains("too much constraint"));
    // Setting both bounds draws the log message, but the scale is still computed and applied.
    label->ScaleToFit(w, 0.5f, 2);
    EXPECT_TRUE(logs.contains("too much constraint, what's the point in calling this funciton?"));
    EXPECT_FLOAT_EQ(label->getScale(), 1);
}

// An empty label has no width to divide by, so its scale stays as it was.
TEST_F(kvLabelTest, ScaleToFitKeepsTheScaleOfAnEmptyLabel) {
    auto label = Make("");
    ASSERT_TRUE(label);
    label->setScale(1.5f);
    label->ScaleToFit(100);
    EXPECT_FLOAT_EQ(label->getScale(), 1.5f);
}

TEST_F(kvLabelTest, ScaleToFitMultilineShrinksInFivePercentSteps) {
    // Words of 4 letters (24 units with the spaces' 3): 60 units hold two words a line.
    auto label = Make("aaaa bbbb cccc dddd eeee ffff");
    ASSERT_TRUE(label);
    label->setMaxLineWidth(60);
    ASSERT_EQ(label->getStringNumLines(), 3);
    label->ScaleToFitMultiline(60, 1, 2);
    float scale = label->getScale();
    EXPECT_LT(scale, 1);
    EXPECT_LE(label->getStringNumLines(), 2);
    // The wrap width grows as the scale falls, so the lines keep filling the same 60 units once
    // scaled. At 0.95 the text would wrap at about 63.2.
    EXPECT_FLOAT_EQ(label->getMaxLineWidth(), 60 / scale);
    // The scale is the first of 1, 0.95, 0.95^2... that fits.
    int steps = static_cast<int>(std::lround(std::log(scale) / std::log(0.95)));
    float expected = 1;
    // Multiplying step by step in float repeats the same rounding, which a single power might not.
    for (int i = 0; i < steps; ++i) {
        expected *= 0.95f;
    }
    EXPECT_FLOAT_EQ(scale, expected);
    // Wraps a second label as it would have been one step earlier. It still needs more than two
    // lines, so the search did not shrink further than necessary.
    auto previous = Make("aaaa bbbb cccc dddd eeee ffff", 60 / (scale / 0.95f));
    EXPECT_GT(previous->getStringNumLines(), 2);
}

TEST_F(kvLabelTest, ScaleToFitMultilineEndsEvenWhenNothingFits) {
    auto label = Make("a\nb\nc\nd");
    ASSERT_TRUE(label);
    // The hard line breaks keep four lines at any scale, and a limit of 0 cannot be met, so the
    // search has to stop at the smallest scale.
    label->ScaleToFitMultiline(50, 1, 0);
    EXPECT_FLOAT_EQ(label->getScale(), kvLabel::MIN_FIT_SCALE);
}

TEST_F(kvLabelTest, CreateUsesThePrimaryFontOfTheService) {
    kvTest::TestMode = true;
    // The language data has to be written and loaded before create, which is given no font and
    // takes its path from the service.
    WriteFile("loc/loc.csv", "k,id,en\n");
    NewLoc().SetLanguage(0);
    LoadAll();
    engine::RefPtr<kvLabel> label(kvLabel::create("hi"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getBMFontFilePath(), "fonts/eu.fnt");
    EXPECT_EQ(label->getString(), "hi");
    EXPECT_EQ(kvLabel::createWithBMFont("fonts/none.fnt", "hi"), nullptr);
}

} // namespace
