#pragma once

#include "platform/Bitmap.h"
#include "workspace/Workspace.h"

class QChart;

namespace charcell {

// Builds a line chart of the window's kind: flat, no legend, gradient panel,
// white back wall, left axis fixed 0 to 90, bottom axis fitted to the points,
// the series a red line. The caller owns the chart.
QChart* BuildChart(const std::string& title, bool multiLineLeftLabels);

// Replaces the chart's points with the series'.
void ShowSeries(QChart& chart, const ChartSeries& series);

// Draws a chart of the series on white at the given size. Needs a
// QApplication; call it on the thread that owns it.
Bitmap DrawChart(const std::string& title, bool multiLineLeftLabels, const ChartSeries& series,
                 int width, int height);

}  // namespace charcell
