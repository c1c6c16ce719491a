/*
 * Checks how Label turns UTF-8 text and a bitmap font into UTF-16 letters, lines, glyph quads and
 * finally pixels. The fixture writes a small test font before each test, with glyphs 4 wide that
 * advance by 5, so expected positions can be worked out by hand. Layout comes first, then the link
 * from letters to quads through quadIndex, drawing, and a subclass that recolours letters. The
 * last tests cover fonts that cannot be used and the atlas cache behind the labels.
 */
#include "engine/render/Label.h"

#include "RenderAssets.h"
#include "RenderTestUtil.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::TestFont;

class LabelTest : public test::RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        TestFont::write(*this, "font");
        _font = path("font.fnt");
    }

    RefPtr<Label> make(const std::string& text, TextHAlignment align = TextHAlignment::LEFT,
                       int maxWidth = 0) {
        return RefPtr<Label>(Label::createWithBMFont(_font, text, align, maxWidth));
    }

    // The label's lines as texts, from its letters.
    static std::vector<std::string> lines(const Label& label) {
        // One string for each laid-out line, so a blank line stays as an empty string. Spaces are
        // kept, which shows on which side of a break they went; newlines and units from 0x80 up
        // are left out.
        std::vector<std::string> out(size_t(label.getStringNumLines()));
        for (const auto& l : label.getLetters())
            if (l.utf16Char != u'\n' && l.utf16Char < 0x80) out[size_t(l.lineIndex)] += char(l.utf16Char);
        return out;
    }

    std::string _font;
};

// Widths with the test font: a word of n letters ends at 5n - 1; a space advances 2.
struct WrapCase {
    const char* text;
    // 0 sets no limit, so the text breaks only at its newlines.
    int maxWidth;
    // Spaces at a break belong to the line they end, as in "AB ".
    std::vector<std::string> lines;
};

class LabelWrap : public LabelTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(LabelWrap, BreaksAtSpacesWithinTheWidth) {
    const WrapCase& c = GetParam();
    RefPtr<Label> label = make(c.text, TextHAlignment::LEFT, c.maxWidth);
    ASSERT_TRUE(label);
    EXPECT_EQ(lines(*label), c.lines);
    EXPECT_EQ(label->getStringNumLines(), int(c.lines.size()));
}

// Widths are chosen one pixel either side of a break: "AB CD" ends at 21, so 20 splits it and 21
// does not. In the last case D would start at 15 + 2 = 17 and end at 21, past 20, so the long word
// begins on a new line. There four letters end at 19 and a fifth would end at 24, which gives DEFG
// and HIJ.
INSTANTIATE_TEST_SUITE_P(
    Cases, LabelWrap,
    ::testing::Values(WrapCase{"AB CD EF", 0, {"AB CD EF"}},
                      // "CD" starts at 10 + 2 = 12 and ends at 21, "EF" ends at 33.
                      WrapCase{"AB CD EF", 20, {"AB ", "CD ", "EF"}},
                      WrapCase{"AB CD EF", 21, {"AB CD ", "EF"}}, WrapCase{"AB CD EF", 32, {"AB CD ", "EF"}},
                      WrapCase{"AB CD EF", 33, {"AB CD EF"}}, WrapCase{"AB\nCD", 0, {"AB", "CD"}},
                      WrapCase{"AB\n\nCD", 100, {"AB", "", "CD"}},
                      // A word wider than the line breaks between letters: each letter ends 4 past its start.
                      WrapCase{"ABCDEFG", 13, {"AB", "CD", "EF", "G"}},
                      WrapCase{"ABCDEFG", 14, {"ABC", "DEF", "G"}},
                      WrapCase{"ABC DEFGHIJ", 20, {"ABC ", "DEFG", "HIJ"}}));

TEST_F(LabelTest, ContentSizeAndAlignment) {
    struct Case {
        TextHAlignment align;
        float shiftShort; // x of the short line's first glyph
    };
    // "AB" ends at 9, "ABCDE" at 24: short-line shifts 0, floor(15 / 2) = 7 and 15.
    for (Case c :
         {Case{TextHAlignment::LEFT, 0}, Case{TextHAlignment::CENTER, 7}, Case{TextHAlignment::RIGHT, 15}}) {
        RefPtr<Label> label = make("AB\nABCDE", c.align);
        // The width is where the last glyph ends, 4 * 5 + 4 = 24, and not its advance of 25.
        EXPECT_EQ(label->getContentSize(), Size(24, 2 * TestFont::LINE_HEIGHT));
        // The newline takes up a letter of its own at index 2, so index 3 is the first letter of
        // the second line.
        const auto& letters = label->getLetters();
        EXPECT_EQ(letters[0].position.x, c.shiftShort);
        EXPECT_EQ(letters[3].position.x, 0) << "the widest line starts at 0";
        // Line 0 is on top: glyph bottom = height - yoffset - glyph height.
        EXPECT_EQ(letters[0].position.y, 2 * TestFont::LINE_HEIGHT - TestFont::Y_OFFSET - TestFont::GLYPH_H);
        EXPECT_EQ(letters[3].position.y, TestFont::LINE_HEIGHT - TestFont::Y_OFFSET - TestFont::GLYPH_H);
    }
    RefPtr<Label> label = make("AB");
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // Empty text has no lines at all, not one empty line, and so no height either.
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size());
    EXPECT_EQ(label->getStringNumLines(), 0);
}

TEST_F(LabelTest, LayoutFollowsEveryChange) {
    // The getters are read right after each setter, with no drawing in between, so a change must
    // be laid out by the time a getter returns.
    RefPtr<Label> label = make("AB CD");
    EXPECT_EQ(label->getStringNumLines(), 1);
    label->setMaxLineWidth(10);
    EXPECT_EQ(label->getStringNumLines(), 2);
    // Both lines hold two letters and end at 9; the space left at the end of the first one adds no
    // width.
    EXPECT_EQ(label->getContentSize().width, 9);
    label->setString("A");
    EXPECT_EQ(label->getContentSize(), Size(4, TestFont::LINE_HEIGHT));
    label->setMaxLineWidth(0);
    label->setString("AB CD");
    EXPECT_EQ(label->getStringNumLines(), 1);
}

TEST_F(LabelTest, LettersAreUtf16UnitsWithGlyphFlagsAndQuadIndices) {
    // é and € are one unit each; the astral face is a surrogate pair whose second half has no glyph.
    RefPtr<Label> label = make("A \xC3\xA9\n\xE2\x82\xAC\xF0\x9F\x98\x80Z");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->getStringLength(), 8);
    const auto& letters = label->getLetters();
    ASSERT_EQ(letters.size(), 8u);
    const bool valid[] = {true, false, true, false, true, true, false, true};
    // Only letters with a glyph get a quad, and they are numbered without gaps: the space, the
    // newline and the second half of the pair have -1, so Z is letter 7 but quad 4.
    const int quad[] = {0, -1, 1, -1, 2, 3, -1, 4};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(letters[i].valid, valid[i]) << i;
        EXPECT_EQ(letters[i].quadIndex, quad[i]) << i;
        EXPECT_EQ(letters[i].utf16Char, label->getUtf16String()[i]) << i;
    }
    EXPECT_EQ(letters[7].utf16Char, u'Z') << "the pair counts two units";
    ASSERT_EQ(label->getGlyphBatches().size(), 1u);
    EXPECT_EQ(label->getGlyphBatches()[0].quads.size(), 5u);
    // Each quad shows its own glyph of the page.
    const int k = TestFont::indexOf(U'\u20ac');
    // The page is a grid of 12 cells to a row, each 5 x 6 with the 4 x 5 glyph in its corner.
    // Index 13, for example, would be at (5, 6).
    EXPECT_EQ(label->getGlyphBatches()[0].quads[2].source, Rect(float(k % 12 * 5), float(k / 12 * 6), 4, 5));
}

TEST_F(LabelTest, LettersMissingFromTheFontHaveNoGlyphAndNoWidth) {
    RefPtr<Label> label = make("A#B");
    const auto& letters = label->getLetters();
    EXPECT_FALSE(letters[1].valid);
    // B starts one advance after A, as if the unknown letter were not there, though that letter
    // keeps its index.
    EXPECT_EQ(letters[2].position.x, TestFont::ADVANCE);
}

TEST_F(LabelTest, MalformedUtf8ShowsReplacementsWithALogLine) {
    LogCapture logs;
    // 0xFF never occurs in UTF-8, and 0xC3 opens a two-byte sequence that the end of the text cuts
    // off. Each becomes one U+FFFD.
    RefPtr<Label> label = make("A\xFF\xC3");
    ASSERT_TRUE(label);
    EXPECT_TRUE(logs.contains("malformed UTF-8"));
    EXPECT_EQ(label->getUtf16String(), std::u16string(u"A\uFFFD\uFFFD"));
}

TEST_F(LabelTest, DrawsGlyphsInTheDisplayedColour) {
    RefPtr<Node> root(Node::create());
    // With this half-pixel offset a quad at a whole position (X, Y) covers pixels from (X, Y) on.
    root->setPosition(0.5f, 0.5f);
    Label* label = Label::createWithBMFont(_font, "AB");
    // Labels are anchored at their centre by default; the corner anchor makes (3, 4) the label's
    // bottom left.
    label->setAnchorPoint({0, 0});
    label->setPosition(3, 4);
    root->addChild(label);
    Surface canvas = render(root.get(), 32, 32, test::BACKGROUND);
    // Glyph A spans pixels 3..6 and, from the label's top (4 + 7), rows 1..5 down: 5..9.
    EXPECT_EQ(canvas.getPixel(3, 5), TestFont::glyphColor(0));
    EXPECT_EQ(canvas.getPixel(6, 9), TestFont::glyphColor(0));
    EXPECT_EQ(canvas.getPixel(3, 10), test::BACKGROUND);
    EXPECT_EQ(canvas.getPixel(7, 5), test::BACKGROUND);
    // B starts one advance of 5 after A, at 3 + 5 = 8, which leaves column 7 as the gap checked
    // above.
    EXPECT_EQ(canvas.getPixel(8, 5), TestFont::glyphColor(1));

    // Black multiplies every glyph colour to 0 and leaves alpha alone, so the new colour must
    // reach quads that are already laid out.
    label->setColor({0, 0, 0});
    canvas = render(root.get(), 32, 32, test::BACKGROUND);
    EXPECT_EQ(canvas.getPixel(3, 5), Color4B(0, 0, 0, 255));
    for (const auto& q : label->getGlyphBatches()[0].quads)
        EXPECT_EQ(q.colors[0], Color4B(0, 0, 0, 255));
}

// A label that colours letters itself, the way colour spans do.
class SpanLabel : public Label {
  public:
    static SpanLabel* create(const std::string& font, const std::string& text) {
        auto* l = new SpanLabel();
        l->setBMFontFilePath(font);
        l->setString(text);
        // Hands the reference from new to the pool, so a caller that wants to keep the label must
        // hold it, as the RefPtr in the test does.
        l->autorelease();
        return l;
    }
    // An index into the letters, counted in UTF-16 units and not in quads; a negative value
    // colours none.
    int redLetter = -1;
    int calls = 0;

  protected:
    void updateColor() override {
        // Must come first: the base class colours all the quads, and would paint over the red if
        // it ran afterwards.
        Label::updateColor();
        ++calls;
        // The text can change while redLetter stays the same, so the index may lie past the end of
        // the new letters.
        if (redLetter < 0 || redLetter >= int(getLetters().size())) return;
        const LetterInfo& l = getLetters()[size_t(redLetter)];
        // A letter without a glyph, such as a space, has quadIndex -1, which must not be used as
        // an index.
        if (l.valid)
            getGlyphBatches()[size_t(l.batchIndex)].quads[size_t(l.quadIndex)].setColor(
                {255, 0, 0, getDisplayedOpacity()});
    }
};

TEST_F(LabelTest, SubclassColoursSingleLettersAndKeepsThemThroughColourChanges) {
    RefPtr<SpanLabel> label(SpanLabel::create(_font, "A BC"));
    // Setting the field recolours nothing by itself; the setOpacity call below brings updateColor
    // round.
    label->redLetter = 2;
    const int before = label->calls;
    label->setOpacity(100);
    EXPECT_GT(label->calls, before) << "opacity changes reach updateColor";
    const auto& quads = label->getGlyphBatches()[0].quads;
    EXPECT_EQ(quads[1].colors[0], Color4B(255, 0, 0, 100)) << "letter 2 (B) is quad 1";
    EXPECT_EQ(quads[0].colors[0], Color4B(255, 255, 255, 100));
    EXPECT_EQ(quads[2].colors[0], Color4B(255, 255, 255, 100));
    // A new text gets new quads, so the red survives only if updateColor runs again once they are
    // laid out.
    label->setString("A BCD");
    EXPECT_EQ(label->getGlyphBatches()[0].quads[1].colors[0], Color4B(255, 0, 0, 100)) << "and layouts";

    // The parent's opacity cascades into labels.
    RefPtr<Node> parent(Node::create());
    parent->setCascadeOpacityEnabled(true);
    parent->addChild(label.get());
    // The parent's 0 multiplies the label's own opacity of 100, and the product must arrive in the
    // quads.
    parent->setOpacity(0);
    EXPECT_EQ(label->getGlyphBatches()[0].quads[0].colors[0].a, 0);
}

TEST_F(LabelTest, MissingFontOrPageGivesNullWithoutCrashing) {
    // This font's description exists but its page picture does not, so creation gets further than
    // with the missing file and must still give null.
    TestFont::write(*this, "nopage", false);
    LogCapture logs;
    EXPECT_EQ(Label::createWithBMFont(path("missing.fnt"), "A"), nullptr);
    EXPECT_EQ(Label::createWithBMFont(path("nopage.fnt"), "A"), nullptr);
    EXPECT_TRUE(logs.contains("cannot use font"));
    RefPtr<Label> label = make("A");
    EXPECT_FALSE(label->setBMFontFilePath(path("missing.fnt")));
    EXPECT_EQ(label->getBMFontFilePath(), _font) << "the old font stays";
}

TEST_F(LabelTest, FontAtlasGivesLetterDefinitionsAndIsCached) {
    FontAtlas* atlas = FontAtlasCache::getInstance().getFontAtlasFNT(_font);
    ASSERT_NE(atlas, nullptr);
    // The same pointer shows that the second request was served from the cache and built no new
    // atlas.
    EXPECT_EQ(FontAtlasCache::getInstance().getFontAtlasFNT(_font), atlas);
    FontLetterDefinition d;
    ASSERT_TRUE(atlas->getLetterDefinition(U'B', d));
    EXPECT_TRUE(d.validDefinition);
    EXPECT_EQ(d.xAdvance, TestFont::ADVANCE);
    // B is the second glyph of the page, one 5-pixel cell in, so U is counted in pixels and is not
    // a 0 to 1 fraction.
    EXPECT_EQ(d.U, 5);
    EXPECT_EQ(d.width, 4);
    // d still holds the definition of B here, so a failed lookup has to clear validDefinition
    // itself.
    EXPECT_FALSE(atlas->getLetterDefinition(128, d));
    EXPECT_FALSE(d.validDefinition);
    EXPECT_EQ(atlas->getLineHeight(), TestFont::LINE_HEIGHT);
    EXPECT_EQ(atlas->getTexture(0), TextureCache::getInstance().getTextureForKey(path("font_0.png")));
    EXPECT_EQ(FontAtlas::pageFileName("fonts/eu.fnt"), "fonts/eu_0.png");
}

} // namespace
} // namespace engine
