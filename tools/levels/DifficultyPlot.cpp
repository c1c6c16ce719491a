/*
 * Draws the scores of a list of levels as a bar chart. PlotHeight and BarX fix the geometry, and
 * Draw takes the image size from them, so a change to the spacing there carries through to the
 * picture. Draw paints from back to front: background, score bands, axes with ticks, and the bars
 * last, over the bands.
 */
#include "tools/levels/DifficultyPlot.h"

#include "game/puzzle/LevelAnalysis.h"

#include <algorithm>
#include <cmath>

namespace levels {

const assets::Rgba DifficultyPlot::BACKGROUND{0x20, 0x29, 0x53, 0xff};
const assets::Rgba DifficultyPlot::BAND{0x3a, 0x4a, 0x8c, 0xff};
const assets::Rgba DifficultyPlot::AXIS{0xc2, 0xc3, 0xc7, 0xff};

assets::Rgba DifficultyPlot::LabelColour(int32_t difficulty) {
    // The letter colours of the game from the calm green to the hot red, then white.
    static const assets::Rgba COLOURS[] = {{0x00, 0xe6, 0x3b, 0xff}, {0x3a, 0xa9, 0xff, 0xff},
                                           {0xfc, 0xef, 0x2c, 0xff}, {0xfe, 0xa6, 0x02, 0xff},
                                           {0xff, 0x16, 0x4c, 0xff}, {0xe8, 0xec, 0xf8, 0xff}};
    // Clamping keeps the index inside the six colours for a label out of range.
    return COLOURS[std::clamp(difficulty, 0, 5)];
}

// In one pack the bars start at 8, 12, 16; if the second level opens a new pack it starts at 16
// instead of 12. An index equal to the number of levels gives the end of the last bar and its gap,
// from which Draw gets its width.
int DifficultyPlot::BarX(const std::vector<PlottedLevel>& levels, size_t index) {
    int x = MARGIN + 2; // the axis and a pixel of space
    for (size_t i = 0; i < index && i < levels.size(); ++i) {
        x += BAR + GAP;
        if (i + 1 < levels.size() && levels[i + 1].pack != levels[i].pack) x += PACK_GAP;
    }
    return x;
}

int DifficultyPlot::PlotHeight(const std::vector<PlottedLevel>& levels) {
    double top = 0;
    for (const PlottedLevel& level : levels)
        top = std::max(top, level.score);
    // A highest score of 12.3 needs ceil(2.46) = 3 ticks, so 15 points and 120 rows. An empty list
    // still gets one tick, 40 rows.
    const int ticks = std::max(1, static_cast<int>(std::ceil(top / TICK_EVERY)));
    return ticks * TICK_EVERY * UNIT;
}

assets::Image DifficultyPlot::Draw(const std::vector<PlottedLevel>& levels) {
    const int plot = PlotHeight(levels);
    const int width = BarX(levels, levels.size()) + MARGIN;
    const int height = plot + 2 * MARGIN;
    assets::Image image(width, height, BACKGROUND);
    const int bottom = MARGIN + plot; // the row under the plotting area: the zero line
    for (double band : SCORE_BANDS)
        image.FillRect(MARGIN + 1, bottom - static_cast<int>(std::lround(band * UNIT)), width - 2 * MARGIN, 1,
                       BAND);
    image.FillRect(MARGIN, MARGIN, 1, plot + 1, AXIS);
    image.FillRect(MARGIN, bottom, width - 2 * MARGIN, 1, AXIS);
    for (int score = 0; score * UNIT <= plot; score += TICK_EVERY)
        image.FillRect(MARGIN - 3, bottom - score * UNIT, 3, 1, AXIS);
    for (size_t i = 0; i < levels.size(); ++i) {
        // At least one pixel, so that a level with score 0 still shows.
        const int bar = std::max(1, static_cast<int>(std::lround(levels[i].score * UNIT)));
        image.FillRect(BarX(levels, i), bottom - bar, BAR, bar, LabelColour(levels[i].difficulty));
    }
    return image;
}

} // namespace levels
