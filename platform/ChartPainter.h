#pragma once

#include "platform/Bitmap.h"

#include <cstdint>
#include <span>
#include <string>

namespace charcell {

// A line chart of one series: point i at x-value i.
struct LineChart {
  std::string title;
  std::span<const std::int32_t> values;
  int valueMax = 0;    // the left axis runs from 0 to this value
  int valueTicks = 3;  // labelled ticks on the left axis, both ends included
};

// Draws the chart at the given size, flat, without a legend: a gradient
// panel with the title at the top, a white plot area, the left axis fixed,
// the bottom axis fitted to the points (0 to 1 when there are fewer than
// two) with a tick every ten, the series a red line. Drawn by Qt GUI, which
// needs an application object for the fonts (HeadlessQtGui in a program
// without a window), so it runs wherever the engine does.
Bitmap PaintLineChart(const LineChart& chart, int width, int height);

}  // namespace charcell
