/*
 * Checks the conversions behind the menus' texts and icons: saved seconds to hours and minutes,
 * help text to key lines, and a setting to a sprite name. The tests call static functions of UI
 * directly and need no scene or fixture. Most inputs sit in tables, where the odd rows fix what
 * happens to damaged saves, loose spacing and values out of range.
 */
#include "game/ui/UI.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(UIStats, PlayTimeSplitsIntoWholeHoursAndMinutes) {
    struct Case {
        float seconds;
        int hours, minutes;
    };
    // Seconds left over are dropped: 3725 is one hour and 125 seconds, so 1:02. 1e13 seconds is
    // about 2.8 billion hours, more than an int holds, so the result stops at INT32_MAX and 59.
    // Casting such a float, or NAN, to int is undefined in C++, so the range must be settled
    // before the cast.
    for (const Case& c :
         {Case{3725, 1, 2}, Case{59, 0, 0}, Case{60, 0, 1}, Case{3599, 0, 59}, Case{0, 0, 0},
          Case{90000, 25, 0},
          // What a save can hold beyond any real play: no wrap to negative hours.
          Case{1e38f, INT32_MAX, 59}, Case{FLT_MAX, INT32_MAX, 59}, Case{1e13f, INT32_MAX, 59},
          Case{-5000, 0, 0}, Case{-FLT_MAX, 0, 0}, Case{NAN, 0, 0}, Case{INFINITY, INT32_MAX, 59}}) {
        // Starting from -1 shows up an output that was never written.
        int hours = -1, minutes = -1;
        UI::SplitPlayTime(c.seconds, hours, minutes);
        EXPECT_EQ(hours, c.hours) << c.seconds;
        EXPECT_EQ(minutes, c.minutes) << c.seconds;
    }
}

TEST(UIHelp, HowToPlayOpensWithTheRulesInOneParagraph) {
    // Without a localisation the texts are their ids.
    EXPECT_EQ(UI::HowToPlayText(), "help_text help_text2");
}

TEST(UIHelp, KeyLinesSplitIntoKeysAndWhatTheyDo) {
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, std::string>> lines;
    };
    // A line with nothing after its colon is a heading and keeps the colon, closed up to the word.
    // A line without a colon goes whole into the keys, spaces are trimmed at both ends, and blank
    // lines give no entry.
    const Case cases[] = {
        {"Keyboard:\nEnter, Space: press", {{"Keyboard:", ""}, {"Enter, Space", "press"}}},
        // French puts a space before the colon; only the first colon splits.
        {"Clavier :\nF11 : plein écran\nT C A G : lettre : A",
         {{"Clavier:", ""}, {"F11", "plein écran"}, {"T C A G", "lettre : A"}}},
        {"  no colon  \n\n\nI D S V, 1-4: mutation\n", {{"no colon", ""}, {"I D S V, 1-4", "mutation"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> got;
        for (const UI::KeyLine& line : UI::SplitKeyLines(c.text))
            got.emplace_back(line.keys, line.action);
        EXPECT_EQ(got, c.lines) << c.text;
    }
}

TEST(UIMenus, EachAnimationsSettingHasItsOwnIcon) {
    struct Case {
        int32_t setting;
        const char* icon;
    };
    for (const Case& c :
         {Case{0, "animations.png"}, Case{1, "animations_ui.png"}, Case{2, "animations_off.png"},
          Case{7, "animations.png"}}) // out of range reads as the default
        EXPECT_EQ(UI::AnimationsIcon(c.setting), c.icon) << c.setting;
}

} // namespace
