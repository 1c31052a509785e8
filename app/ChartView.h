#pragma once

#include "platform/ChartPainter.h"

class QChart;

namespace charcell {

// Builds an on-screen line chart of the window's kind: flat, no legend,
// gradient panel, white back wall, left axis fixed, bottom axis fitted to the
// points, the series a red line; the same look the feature files' chart
// pictures are painted with. The caller owns the chart.
QChart* BuildChart(const LineChart& chart);

// Replaces the chart's points with the given chart's.
void ShowSeries(QChart& chart, const LineChart& values);

}  // namespace charcell
