#include "platform/qt/LineChartDrawing.h"

#include "platform/qt/BitmapImage.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>

namespace charcell {
namespace {

constexpr int kTickLength = 3;
constexpr int kMargin = 4;

// The bottom axis is automatic: it spans the points, or 0 to 1 when there is
// at most one.
int BottomAxisMax(std::size_t points) { return points < 2 ? 1 : static_cast<int>(points - 1); }

}  // namespace

Bitmap DrawLineChart(const LineChart& chart, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);

  QLinearGradient panel(0, 0, 0, height);
  panel.setColorAt(0, QColor(255, 255, 255));
  panel.setColorAt(1, QColor(200, 210, 230));
  painter.fillRect(0, 0, width, height, panel);

  // The chart is only 120 pixels high: small labels, never cut short.
  QFont small = painter.font();
  small.setPixelSize(9);
  painter.setFont(small);
  const QFontMetrics metrics(small);
  const int lineHeight = metrics.height();

  painter.setPen(Qt::black);
  const QString title = QString::fromStdString(chart.title);
  painter.drawText(QRect(0, kMargin / 2, width, lineHeight), Qt::AlignHCenter | Qt::AlignTop, title);

  const int valueLabelWidth = metrics.horizontalAdvance(QString::number(chart.valueMax));
  const int bottomMax = BottomAxisMax(chart.values.size());
  const QRect plot(QPoint(kMargin + valueLabelWidth + kTickLength + 2, kMargin / 2 + lineHeight + 3),
                   QPoint(width - 1 - kMargin - metrics.horizontalAdvance(QString::number(bottomMax)) / 2,
                          height - 1 - kMargin / 2 - lineHeight - kTickLength));
  painter.fillRect(plot, Qt::white);

  auto xAt = [&](double value) { return plot.left() + value * plot.width() / bottomMax; };
  auto yAt = [&](double value) {
    return plot.bottom() - (chart.valueMax > 0 ? value * plot.height() / chart.valueMax : 0.0);
  };

  const QPen axisPen(QColor(100, 100, 100), 0);
  const QPen gridPen(QColor(220, 220, 220), 0);
  const int ticks = std::max(2, chart.valueTicks);
  for (int i = 0; i < ticks; ++i) {
    const int value = chart.valueMax * i / (ticks - 1);
    const int y = static_cast<int>(yAt(value));
    painter.setPen(gridPen);
    painter.drawLine(plot.left(), y, plot.right(), y);
    painter.setPen(axisPen);
    painter.drawLine(plot.left() - kTickLength, y, plot.left(), y);
    painter.setPen(Qt::black);
    painter.drawText(QRect(kMargin, y - lineHeight / 2, valueLabelWidth, lineHeight),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(value));
  }
  for (int value = 0; value <= bottomMax; value += 10) {
    const int x = static_cast<int>(xAt(value));
    painter.setPen(gridPen);
    painter.drawLine(x, plot.top(), x, plot.bottom());
    painter.setPen(axisPen);
    painter.drawLine(x, plot.bottom(), x, plot.bottom() + kTickLength);
    const QString label = QString::number(value);
    const int labelWidth = metrics.horizontalAdvance(label);
    painter.setPen(Qt::black);
    painter.drawText(QRect(x - labelWidth / 2 - 1, plot.bottom() + kTickLength + 1, labelWidth + 2, lineHeight),
                     Qt::AlignHCenter | Qt::AlignTop, label);
  }
  painter.setPen(axisPen);
  painter.drawLine(plot.bottomLeft(), plot.bottomRight());
  painter.drawLine(plot.bottomLeft(), plot.topLeft());

  QPolygonF line;
  for (std::size_t i = 0; i < chart.values.size(); ++i)
    line << QPointF(xAt(static_cast<double>(i)), yAt(chart.values[i]));
  painter.setClipRect(plot);
  painter.setPen(QPen(Qt::red, 1));
  painter.drawPolyline(line);
  painter.end();
  return BitmapOfImage(image);
}

}  // namespace charcell
