/*
 * Draws one series as a line chart into a bitmap with Qt Charts. DrawChart builds an empty chart,
 * hands it to a scene, sizes it, fills in the points and renders the scene to an image. ShowSeries
 * depends on BuildChart having added the line series and a value axis at the bottom, and casts to
 * those types unchecked.
 */
#include "platform/ChartPicture.h"

#include <QChart>
#include <QFont>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QLinearGradient>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>
#include <memory>

namespace charcell {

// The new chart has no parent, so the caller must give it an owner.
QChart* BuildChart(const std::string& title, bool multiLineLeftLabels) {
  auto* chart = new QChart;
  chart->setTitle(QString::fromStdString(title));
  chart->legend()->hide();
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setBackgroundRoundness(0);
  chart->setMargins(QMargins(4, 2, 4, 2));

  QLinearGradient panel(0, 0, 0, 1);
  // Coordinates run from 0 to 1 across the panel, so the gradient fits any chart size.
  panel.setCoordinateMode(QGradient::ObjectBoundingMode);
  panel.setColorAt(0, QColor(255, 255, 255));
  panel.setColorAt(1, QColor(200, 210, 230));
  chart->setBackgroundBrush(panel);
  chart->setPlotAreaBackgroundBrush(Qt::white);
  chart->setPlotAreaBackgroundVisible(true);

  auto* series = new QLineSeries;
  series->setPen(QPen(Qt::red, 1));
  series->setPointsVisible(false);
  chart->addSeries(series);

  // The chart is only 120 pixels high: small labels, and never cut to "...".
  QFont small = chart->font();
  small.setPixelSize(9);
  chart->setTitleFont(small);
  auto* left = new QValueAxis;
  left->setRange(0, 90);
  left->setLabelFormat("%d");
  // Over 0 to 90, four ticks give 0, 30, 60, 90 and three give 0, 45, 90.
  left->setTickCount(multiLineLeftLabels ? 4 : 3);
  left->setTruncateLabels(false);
  left->setLabelsFont(small);
  auto* bottom = new QValueAxis;
  bottom->setLabelFormat("%d");
  bottom->setTickType(QValueAxis::TicksDynamic);
  bottom->setTickAnchor(0);
  bottom->setTickInterval(10);
  bottom->setTruncateLabels(false);
  bottom->setLabelsFont(small);
  chart->addAxis(left, Qt::AlignLeft);
  chart->addAxis(bottom, Qt::AlignBottom);
  // An axis can be attached only once both it and the series belong to the chart.
  series->attachAxis(left);
  series->attachAxis(bottom);
  return chart;
}

void ShowSeries(QChart& chart, const ChartSeries& series) {
  auto* line = static_cast<QLineSeries*>(chart.series().front());
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(series.Values.size()));
  for (std::size_t i = 0; i < series.Values.size(); ++i) points.append(QPointF(double(i), series.Values[i]));
  line->replace(points);
  // The bottom axis is automatic: it spans the points, or 0 to 1 when empty.
  auto* bottom = static_cast<QValueAxis*>(chart.axes(Qt::Horizontal).front());
  // The x-values start at 0, so 25 points end at 24. The lower limit of 1 keeps a single point
  // from giving an axis of no length.
  const double last = points.isEmpty() ? 1.0 : std::max(1.0, double(points.size() - 1));
  bottom->setRange(0, last);
}

Bitmap DrawChart(const std::string& title, bool multiLineLeftLabels, const ChartSeries& series,
                 int width, int height) {
  QGraphicsScene scene;
  QChart* chart = BuildChart(title, multiLineLeftLabels);
  scene.addItem(chart);  // the scene owns the chart from here on
  chart->setGeometry(0, 0, width, height);
  ShowSeries(*chart, series);

  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, false);
  // Source and target are the same rectangle, so the scene is drawn without scaling.
  scene.render(&painter, QRectF(0, 0, width, height), QRectF(0, 0, width, height));
  painter.end();
  return Bitmap::fromImage(image);
}

}  // namespace charcell
