#pragma once

#include "platform/ChartPainter.h"
#include "workspace/Workspace.h"

namespace charcell {

// The two charts of the projections, 400 x 120 with a one-pixel border;
// their pictures are drawn at the size inside it.
inline constexpr int ChartWidth = 400;
inline constexpr int ChartHeight = 120;
inline constexpr int ChartClientWidth = ChartWidth - 2;
inline constexpr int ChartClientHeight = ChartHeight - 2;
inline constexpr const char* kColumnChartTitle = "投影至X方向的黑點數";
inline constexpr const char* kRowChartTitle = "投影至Y方向的黑點數";
inline constexpr int kChartValueMax = 90;

// What the charts plot: the counts of the last run of the projection
// features, one point a column (a row); no points before the first run,
// which is when the lists are still empty.
LineChart ColumnChart(const Workspace& ws);
LineChart RowChart(const Workspace& ws);

}  // namespace charcell
