/*
 * Draws a line chart by passing it and the size on to QtGui().
 */
#include "platform/ChartPainter.h"

#include "platform/QtGuiLibrary.h"

namespace charcell {

Bitmap PaintLineChart(const LineChart& chart, int width, int height) {
  return QtGui().paintLineChart(chart, width, height);
}

}  // namespace charcell
