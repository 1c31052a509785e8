#pragma once

#include "platform/ChartPainter.h"

namespace charcell {

// PaintLineChart's drawing, on a QPainter; needs a QGuiApplication.
Bitmap DrawLineChart(const LineChart& chart, int width, int height);

}  // namespace charcell
