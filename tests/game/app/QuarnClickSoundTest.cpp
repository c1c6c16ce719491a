/*
 * Checks, as a table of parameters, which click sound belongs to each UI event type: 0 and 2 share
 * the advance sound, while 4, -1 and 100 give no sound at all.
 */
#include "game/app/Quarn.h"

#include <gtest/gtest.h>

namespace {

struct ClickCase {
    kvUIType type;
    SoundType sound;
};

class QuarnClickSound : public ::testing::TestWithParam<ClickCase> {};

TEST_P(QuarnClickSound, EachUITypeHasItsClick) {
    EXPECT_EQ(Quarn::ClickSoundFor(GetParam().type), GetParam().sound);
}

INSTANTIATE_TEST_SUITE_P(Types, QuarnClickSound,
                         ::testing::Values(ClickCase{0, SOUND_BTN_ADVANCE}, ClickCase{1, SOUND_BTN_BACK},
                                           ClickCase{2, SOUND_BTN_ADVANCE}, ClickCase{3, SOUND_OPEN_POPUP},
                                           ClickCase{4, SOUND_NONE}, ClickCase{-1, SOUND_NONE},
                                           ClickCase{100, SOUND_NONE}));

} // namespace
