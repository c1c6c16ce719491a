/*
 * Exercises kvLoc from language choice to loaded texts and fonts, driving the real service against
 * CSV tables and font files written to a temporary directory. Language tests stop before loading;
 * the loading group turns test mode on, so no font files are needed; the font group leaves it off
 * and goes through texture loading and atlas building. A test creates the service with NewLoc,
 * sets the language and any secondary files, then calls LoadAll or steps Load and LoadUpdate by
 * hand. The order matters, because calls made after loading are logged and do not reload the
 * texts.
 */
#include "kvlib/text/kvLoc.h"

#include "TextTestEnv.h"

#include "engine/render/FontAtlasCache.h"

#include <string>
#include <vector>

namespace {

using texttest::TextFixture;

// A table with English (column 2), French (3) and German (5) texts.
const char* const MAIN_TABLE = "key,id,en,fr,it,de\n"
                               ",hello,Hello,Bonjour,Ciao,Hallo\n"
                               ",bye,Bye,Salut,,Tschuss\n"
                               ",,skipped,skipped,,\n"
                               ",short,Short\n";

class kvLocLanguage : public TextFixture {};

// A requested language survives if it is on the supported list and its font file exists; otherwise
// English (0) takes its place. Test mode waives the font check but not the list: French (2)
// without a font stays 2, while the unknown code 99 still gives 0.
TEST_F(kvLocLanguage, ChoiceFollowsTheSupportedListAndTheFontFiles) {
    struct Case {
        const char* what;
        int32_t code;
        bool fontPresent;
        bool testMode;
        int32_t expected;
    };
    const Case cases[] = {
        {"French with its font", 2, true, false, 2},
        {"French without its font", 2, false, false, 0},
        {"French without its font in test mode", 2, false, true, 2},
        {"German is not supported", 4, true, false, 0},
        {"an unknown code", 99, true, true, 0},
        {"English", 0, false, false, 0},
    };
    for (const Case& c : cases) {
        // The cases share one directory, so the font left by an earlier case has to go before the
        // next one decides whether it exists.
        std::filesystem::remove(_dir / "fonts" / "eu.fnt");
        if (c.fontPresent) {
            WriteFile("fonts/eu.fnt", "common lineHeight=8\n");
        }
        kvTest::TestMode = c.testMode;
        kvLoc& l = NewLoc();
        l.SetLanguage(c.code);
        EXPECT_EQ(l.GetLanguage(), c.expected) << c.what;
        // A fallback to English still counts as a language that was set.
        EXPECT_TRUE(l.IsLanguageSet());
    }
}

// An empty list is reported and leaves English as the one possible choice. Test mode is on so that
// the missing French font cannot be the reason for the 0.
TEST_F(kvLocLanguage, EmptySupportedListGivesEnglish) {
    kvTest::TestMode = true;
    kvLoc& l = NewLoc();
    l.SetSupportedLanguages({});
    EXPECT_TRUE(logs.contains("must be at least one"));
    l.SetLanguage(2);
    EXPECT_EQ(l.GetLanguage(), 0);
}

// Reading the language too early is not fatal: the caller gets English and a log entry.
TEST_F(kvLocLanguage, GettingTheLanguageBeforeSettingItIsLogged) {
    kvLoc& l = NewLoc();
    EXPECT_EQ(l.GetLanguage(), 0);
    EXPECT_TRUE(logs.contains("language not set"));
}

TEST_F(kvLocLanguage, IdsAndCodes) {
    EXPECT_EQ(kvLoc::GetLanguageAsString(2), "fr");
    EXPECT_EQ(kvLoc::GetLanguageAsString(21), "th");
    // A code without an id of its own falls back to "en". Such a code cannot survive a round trip,
    // since "en" maps back to 0, so 12 is absent from the loop below.
    EXPECT_EQ(kvLoc::GetLanguageAsString(12), "en");
    EXPECT_EQ(kvLoc::GetLanguageAsType("da"), 20);
    // The lookup is case-sensitive, so "FR" is as unknown as "xx" and both give English.
    EXPECT_EQ(kvLoc::GetLanguageAsType("FR"), 0);
    EXPECT_EQ(kvLoc::GetLanguageAsType("xx"), 0);
    for (int32_t code : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 14, 15, 20, 21}) {
        EXPECT_EQ(kvLoc::GetLanguageAsType(kvLoc::GetLanguageAsString(code)), code);
    }
}

// The newest instance takes over the singleton pointer. When it dies the pointer becomes null and
// does not go back to the first instance, even though that one is still alive.
TEST_F(kvLocLanguage, SingletonIsTheNewestInstance) {
    kvLoc& first = NewLoc();
    EXPECT_EQ(kvLoc::Get(), &first);
    // Built directly, because NewLoc would destroy the first instance before making another.
    auto second = std::make_unique<kvLoc>();
    EXPECT_TRUE(logs.contains("already existing singleton"));
    EXPECT_EQ(kvLoc::Get(), second.get());
    second.reset();
    EXPECT_EQ(kvLoc::Get(), nullptr);
    EXPECT_EQ(first.GetName(), "kvLoc");
    EXPECT_TRUE(first.GetKeep());
    EXPECT_FLOAT_EQ(first.GetDuration(), 1.5f);
}

class kvLocLoading : public TextFixture {
  protected:
    // The base SetUp must run first: it creates the loc directory and switches test mode off,
    // which would undo the line below if the order were swapped.
    void SetUp() override {
        TextFixture::SetUp();
        kvTest::TestMode = true;
        WriteFile("loc/loc.csv", MAIN_TABLE);
    }
};

// French is code 2 but sits in column 3 of the table, and the header cell there must read "fr" for
// the column to be used. The primary font path is set although no such file was written, as test
// mode is on.
TEST_F(kvLocLoading, FrenchColumnWhenTheHeaderNamesIt) {
    kvLoc& l = NewLoc();
    l.SetLanguage(2);
    LoadAll();
    EXPECT_EQ(l.GetText("hello"), "Bonjour");
    EXPECT_EQ(l.GetText("bye"), "Salut");
    EXPECT_EQ(l.GetLanguage(), 2);
    EXPECT_EQ(l.GetPrimaryFont(), "fonts/eu.fnt");
}

// Column 3, where French is expected, is headed "de" here. The loader then reads the English
// column and also changes the reported language to 0, so GetLanguage tells what was really loaded.
TEST_F(kvLocLoading, EnglishWhenTheHeaderHasAnotherIdThere) {
    WriteFile("loc/loc.csv", "key,id,en,de\n,hello,Hello,Hallo\n");
    kvLoc& l = NewLoc();
    l.SetLanguage(2);
    LoadAll();
    EXPECT_EQ(l.GetText("hello"), "Hello");
    EXPECT_EQ(l.GetLanguage(), 0);
}

// Of the four data rows, the one with an empty id is dropped, which leaves three. The "short" row
// ends after its English cell, so its French text is empty; a missing cell does not fall back to
// English.
TEST_F(kvLocLoading, RowsWithoutIdAreSkippedAndShortRowsGiveEmptyTexts) {
    kvLoc& l = NewLoc();
    l.SetLanguage(2);
    LoadAll();
    EXPECT_FALSE(l.HasText(""));
    EXPECT_EQ(l.GetText("short"), "");
    EXPECT_EQ(l.GetTexts().size(), 3u);
}

// Files are read in order, main table first, and a repeated id overwrites the earlier text. So "a"
// ends as "second" within one file, and "b" goes from "main" to "extra" across two.
TEST_F(kvLocLoading, LaterRowsAndSecondaryFilesOverride) {
    WriteFile("loc/loc.csv", "k,id,en\n,a,first\n,a,second\n,b,main\n");
    WriteFile("loc/extra.csv", "k,id,en\n,b,extra\n,c,new\n");
    kvLoc& l = NewLoc();
    l.SetLanguage(0);
    l.AddSecondaryCSV("loc/extra.csv");
    LoadAll();
    EXPECT_EQ(l.GetText("a"), "second");
    EXPECT_EQ(l.GetText("b"), "extra");
    EXPECT_EQ(l.GetText("c"), "new");
}

// The main table has "it" where French belongs, so loading drops to English. The extra file does
// have a French column, yet "b" is still read as "B-en": the fallback lasts for the rest of the
// load, which keeps the languages from mixing.
TEST_F(kvLocLoading, EnglishFallbackCarriesToLaterFiles) {
    WriteFile("loc/loc.csv", "k,id,en,it\n,a,A-en,A-it\n");
    WriteFile("loc/extra.csv", "k,id,en,fr\n,b,B-en,B-fr\n");
    kvLoc& l = NewLoc();
    l.SetLanguage(2);
    l.AddSecondaryCSV("loc/extra.csv");
    LoadAll();
    EXPECT_EQ(l.GetText("a"), "A-en");
    EXPECT_EQ(l.GetText("b"), "B-en");
    EXPECT_EQ(l.GetLanguage(), 0);
}

// Without a SetLanguage call, loading takes the device language and puts it through the same
// support check, so German ends up as English.
TEST_F(kvLocLoading, DeviceLanguageWhenNoneWasSet) {
    engine::Device::setLanguageOverride(4); // German: not supported
    kvLoc& l = NewLoc();
    LoadAll();
    EXPECT_EQ(l.GetText("hello"), "Hello");
    engine::Device::setLanguageOverride(2);
    // This destroys the previous service, so the reference l must not be used from here on.
    kvLoc& french = NewLoc();
    LoadAll();
    EXPECT_EQ(french.GetText("hello"), "Bonjour");
}

// Walks the load one LoadUpdate at a time: one step for each CSV file, then two for each font in
// test mode. With two tables and three fonts that makes 2 + 3 * 2 = 8 steps.
TEST_F(kvLocLoading, OneStepPerTextFileThenTheFonts) {
    WriteFile("loc/extra.csv", "k,id,en\n,x,y\n");
    kvLoc& l = NewLoc();
    l.SetLanguage(0);
    l.AddSecondaryCSV("loc/extra.csv");
    // The return value is the font's index in the list. Slot 0 is kept for the primary font and
    // stays empty until loading fills it in, so the first secondary font gets 1. A bare id such as
    // "ru" expands to fonts/ru.fnt, while a path is taken as given.
    EXPECT_EQ(l.AddSecondaryFont("ru"), 1);
    EXPECT_EQ(l.AddSecondaryFont("other/big.fnt"), 2);
    EXPECT_EQ(l.GetFonts(), (std::vector<std::string>{"", "fonts/ru.fnt", "other/big.fnt"}));
    int fontsReady = 0;
    l.SetOnFontsLoaded([&] { ++fontsReady; });
    l.Load();
    EXPECT_EQ(l.GetLoadPhase(), kvLoc::PHASE_TEXTS);
    EXPECT_EQ(l.GetState(), kvContent::LOADING);
    // The first step reads just the main table, and the primary font is known from then on.
    l.LoadUpdate(0.1f);
    EXPECT_TRUE(l.HasText("hello"));
    EXPECT_FALSE(l.HasText("x"));
    EXPECT_EQ(l.GetPrimaryFont(), "fonts/eu.fnt");
    l.LoadUpdate(0.1f);
    EXPECT_TRUE(l.HasText("x"));
    EXPECT_EQ(l.GetLoadPhase(), kvLoc::PHASE_FONT_START);
    // Test mode: each font goes straight to its atlas step.
    for (int font = 0; font < 3; ++font) {
        EXPECT_FALSE(l.IsLoaded());
        l.LoadUpdate(0.1f);
        EXPECT_EQ(l.GetLoadPhase(), kvLoc::PHASE_FONT_ATLAS);
        l.LoadUpdate(0.1f);
    }
    EXPECT_TRUE(l.IsLoaded());
    // The callback fires once, after the last font and not after each one.
    EXPECT_EQ(fontsReady, 1);
    l.LoadUpdate(0.1f); // a stray extra step changes nothing
    EXPECT_EQ(fontsReady, 1);
    // Nine updates of 0.1 were made, eight that did work and the stray one, so time keeps adding
    // up after loading has finished.
    EXPECT_FLOAT_EQ(l.GetElapsed(), 0.9f);
}

// Late changes are logged but still take effect on the stored settings. The texts stay as loaded,
// so the reported language and the texts can disagree afterwards.
TEST_F(kvLocLoading, LateCallsAreLoggedAndStillRecorded) {
    kvLoc& l = NewLoc();
    l.SetLanguage(2);
    LoadAll();
    l.AddSecondaryCSV("loc/late.csv");
    EXPECT_TRUE(logs.contains("must be called before loading"));
    // Both late additions log the same message; without the clear, the entry from the CSV call
    // would satisfy the check for the font call.
    logs.clear();
    EXPECT_EQ(l.AddSecondaryFont("tr"), 1);
    EXPECT_TRUE(logs.contains("must be called before loading"));
    l.SetLanguage(0);
    EXPECT_TRUE(logs.contains("too late to change language"));
    EXPECT_EQ(l.GetLanguage(), 0);
    EXPECT_EQ(l.GetText("hello"), "Bonjour"); // nothing reloaded
}

// Unloading resets the state and phase but leaves the texts readable.
TEST_F(kvLocLoading, UnloadKeepsTheTexts) {
    kvLoc& l = NewLoc();
    l.SetLanguage(0);
    LoadAll();
    l.Unload();
    EXPECT_EQ(l.GetState(), kvContent::UNLOADED);
    EXPECT_EQ(l.GetLoadPhase(), kvLoc::PHASE_IDLE);
    EXPECT_EQ(l.GetText("hello"), "Hello");
}

class kvLocFonts : public TextFixture {
  protected:
    // Test mode stays off here, so the font and its page image have to be real files.
    void SetUp() override {
        TextFixture::SetUp();
        WriteFile("loc/loc.csv", MAIN_TABLE);
        WriteFont("eu");
    }
};

// The first update reads the table and the second requests the font's texture. The third finds it
// still missing, because no frame has drained the main-thread queue in between.
TEST_F(kvLocFonts, WaitsForTheTextureThenBuildsTheAtlas) {
    kvLoc& l = NewLoc();
    l.SetLanguage(2);
    l.Load();
    l.LoadUpdate(0);
    l.LoadUpdate(0);
    EXPECT_EQ(l.GetLoadPhase(), kvLoc::PHASE_FONT_WAIT);
    // The texture arrives in a later frame; until then the service waits.
    l.LoadUpdate(0);
    EXPECT_EQ(l.GetLoadPhase(), kvLoc::PHASE_FONT_WAIT);
    // The texture is loaded by a worker, so the number of frames varies. The limit of 100 makes a
    // lost texture fail the test instead of hanging it.
    for (int frame = 0; frame < 100 && l.GetLoadPhase() == kvLoc::PHASE_FONT_WAIT; ++frame) {
        NextFrame();
        l.LoadUpdate(0);
    }
    // The key joins the font's own folder with the page name written inside the .fnt file.
    EXPECT_NE(engine::TextureCache::getInstance().getTextureForKey("fonts/eu_0.png"), nullptr);
    for (int frame = 0; frame < 5 && !l.IsLoaded(); ++frame) {
        l.LoadUpdate(0);
    }
    EXPECT_TRUE(l.IsLoaded());
    EXPECT_TRUE(engine::FontAtlasCache::getInstance().isLoaded("fonts/eu.fnt"));
}

// Destroys the service while its texture request is still pending, then runs frames until the
// request completes. The completion must therefore not touch the dead service.
TEST_F(kvLocFonts, ATextureArrivingAfterTheServiceIsGoneDoesNoHarm) {
    kvLoc& l = NewLoc();
    l.SetLanguage(0);
    l.Load();
    l.LoadUpdate(0);
    l.LoadUpdate(0);
    ASSERT_EQ(l.GetLoadPhase(), kvLoc::PHASE_FONT_WAIT);
    loc.reset();
    for (int frame = 0; frame < 100 && engine::TextureCache::getInstance().getPendingAsyncCount() > 0;
         ++frame) {
        NextFrame();
    }
    EXPECT_EQ(engine::TextureCache::getInstance().getPendingAsyncCount(), 0u);
}

// Widths are the xadvance values that WriteFont puts in the file: 6 for letters and the icon, 3
// for the space. A code point that the font lacks gives 0 and a log entry.
TEST_F(kvLocFonts, LetterWidthsComeFromTheFont) {
    kvLoc& l = NewLoc();
    l.SetLanguage(0);
    LoadAll();
    EXPECT_FLOAT_EQ(l.GetLetterWidth('A'), ADVANCE);
    EXPECT_FLOAT_EQ(l.GetLetterWidth(ICON, "fonts/eu.fnt"), ADVANCE);
    EXPECT_FLOAT_EQ(l.GetLetterWidth(' '), 3);
    EXPECT_FLOAT_EQ(l.GetLetterWidth(0x4E2D), 0);
    EXPECT_TRUE(logs.contains("could not find letter width, make sure you put the ref icon in the font"));
}

} // namespace
