#pragma once

#include "tools/assets/lib/Image.h"

#include <cstdint>
#include <vector>

namespace levels {

// One level as the plot shows it.
struct PlottedLevel {
    size_t pack = 0;
    double score = 0;
    int32_t difficulty = 0; // its label, 0 to 5
};

// The difficulty of a collection as a bar chart: one bar per level in file order, as tall as its
// score, in the colour of its label; a gap between packs; the score bands as faint lines across.
class DifficultyPlot {
  public:
    static constexpr int BAR = 3;        // pixels wide
    static constexpr int GAP = 1;        // between bars
    static constexpr int PACK_GAP = 4;   // between packs
    static constexpr int UNIT = 8;       // pixels per score point
    static constexpr int MARGIN = 6;     // around the chart
    static constexpr int TICK_EVERY = 5; // score points between the ticks of the axis
    static constexpr int SCALE = 2;      // the picture at twice the chart's pixels

    static assets::Rgba LabelColour(int32_t difficulty);
    static const assets::Rgba BACKGROUND, BAND, AXIS;

    // The chart at one pixel a chart pixel (Scaled(SCALE) for the picture).
    static assets::Image Draw(const std::vector<PlottedLevel>& levels);
    // Left edge of a level's bar in the chart.
    static int BarX(const std::vector<PlottedLevel>& levels, size_t index);
    // Rows of the chart's plotting area: the highest score, rounded up to a tick, times UNIT.
    static int PlotHeight(const std::vector<PlottedLevel>& levels);
};

} // namespace levels
