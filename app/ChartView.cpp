#include "app/ChartView.h"

#include <QChart>
#include <QFont>
#include <QLineSeries>
#include <QLinearGradient>
#include <QValueAxis>

#include <algorithm>

namespace charcell {

QChart* BuildChart(const LineChart& values) {
  auto* chart = new QChart;
  chart->setTitle(QString::fromStdString(values.title));
  chart->legend()->hide();
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->setBackgroundRoundness(0);
  chart->setMargins(QMargins(4, 2, 4, 2));

  QLinearGradient panel(0, 0, 0, 1);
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
  left->setRange(0, values.valueMax);
  left->setLabelFormat("%d");
  left->setTickCount(values.valueTicks);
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
  series->attachAxis(left);
  series->attachAxis(bottom);
  ShowSeries(*chart, values);
  return chart;
}

void ShowSeries(QChart& chart, const LineChart& values) {
  auto* line = static_cast<QLineSeries*>(chart.series().front());
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(values.values.size()));
  for (std::size_t i = 0; i < values.values.size(); ++i) points.append(QPointF(double(i), values.values[i]));
  line->replace(points);
  // The bottom axis is automatic: it spans the points, or 0 to 1 when empty.
  auto* bottom = static_cast<QValueAxis*>(chart.axes(Qt::Horizontal).front());
  const double last = points.isEmpty() ? 1.0 : std::max(1.0, double(points.size() - 1));
  bottom->setRange(0, last);
}

}  // namespace charcell
