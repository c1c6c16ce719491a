#include "tools/levels/DifficultyPlot.h"

#include "game/puzzle/LevelAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>

namespace levels {
namespace {

// The rows of one column of the chart that hold a colour.
int RowsOf(const assets::Image& image, int x, assets::Rgba colour) {
    int rows = 0;
    for (int y = 0; y < image.Height(); ++y)
        rows += image.At(x, y) == colour ? 1 : 0;
    return rows;
}

TEST(DifficultyPlot, EachLevelIsABarAsTallAsItsScoreInItsLabelsColour) {
    const std::vector<PlottedLevel> levels = {{0, 2.0, 0}, {0, 4.5, 1}, {1, 11.0, 4}, {1, 13.25, 5}};
    const assets::Image chart = DifficultyPlot::Draw(levels);
    // The highest score, 13.25, rounds up to the tick at 15.
    EXPECT_EQ(DifficultyPlot::PlotHeight(levels), 15 * DifficultyPlot::UNIT);
    EXPECT_EQ(chart.Height(), DifficultyPlot::PlotHeight(levels) + 2 * DifficultyPlot::MARGIN);
    for (size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(i);
        const int x = DifficultyPlot::BarX(levels, i);
        const assets::Rgba colour = DifficultyPlot::LabelColour(levels[i].difficulty);
        for (int column = x; column < x + DifficultyPlot::BAR; ++column) {
            // A band line crossing the bar is drawn under it, so the whole height is the bar's.
            EXPECT_EQ(RowsOf(chart, column, colour), std::lround(levels[i].score * DifficultyPlot::UNIT));
        }
        EXPECT_EQ(RowsOf(chart, x + DifficultyPlot::BAR, colour), 0) << "the gap after the bar";
    }
    // Bars of a pack are one step apart; a new pack adds its gap.
    const int step = DifficultyPlot::BAR + DifficultyPlot::GAP;
    EXPECT_EQ(DifficultyPlot::BarX(levels, 1) - DifficultyPlot::BarX(levels, 0), step);
    EXPECT_EQ(DifficultyPlot::BarX(levels, 2) - DifficultyPlot::BarX(levels, 1),
              step + DifficultyPlot::PACK_GAP);
    EXPECT_EQ(DifficultyPlot::BarX(levels, 3) - DifficultyPlot::BarX(levels, 2), step);
}

TEST(DifficultyPlot, TheScoreBandsCrossTheChart) {
    const std::vector<PlottedLevel> levels = {{0, 14.0, 5}};
    const assets::Image chart = DifficultyPlot::Draw(levels);
    const int bottom = DifficultyPlot::MARGIN + DifficultyPlot::PlotHeight(levels);
    const int x = chart.Width() - DifficultyPlot::MARGIN - 1; // right of every bar
    for (double band : SCORE_BANDS) {
        const int y = bottom - static_cast<int>(std::lround(band * DifficultyPlot::UNIT));
        EXPECT_EQ(chart.At(x, y), DifficultyPlot::BAND) << band;
        EXPECT_EQ(chart.At(x, y - 1), DifficultyPlot::BACKGROUND) << band;
    }
    EXPECT_EQ(chart.At(x, bottom), DifficultyPlot::AXIS);
}

TEST(DifficultyPlot, EveryLabelHasItsOwnColour) {
    for (int32_t a = 0; a <= 5; ++a) {
        EXPECT_NE(DifficultyPlot::LabelColour(a), DifficultyPlot::BACKGROUND);
        for (int32_t b = a + 1; b <= 5; ++b)
            EXPECT_NE(DifficultyPlot::LabelColour(a), DifficultyPlot::LabelColour(b)) << a << " " << b;
    }
}

} // namespace
} // namespace levels
