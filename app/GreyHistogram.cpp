#include "app/GreyHistogram.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace charcell {
namespace {

constexpr int kLegendHeight = 16;

}  // namespace

GreyHistogram::GreyHistogram(QWidget* parent) : QWidget(parent) {
  setMinimumSize(256 + 2, 120);
  setToolTip("格子內各灰階的點數（對數刻度）；紅線為目前的門檻，藍線為 Otsu 建議的門檻");
}

void GreyHistogram::Show(const GreyLevelCounts& counts, std::optional<int> threshold, std::optional<int> proposal) {
  counts_ = counts;
  threshold_ = threshold;
  proposal_ = proposal;
  update();
}

QString GreyHistogram::Legend() const {
  QStringList parts;
  if (threshold_) parts << QString("門檻 %1").arg(*threshold_);
  if (proposal_) parts << QString("Otsu %1").arg(*proposal_);
  parts << "點數為對數刻度";
  return parts.join("    ");
}

void GreyHistogram::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  const QRect plot = rect().adjusted(1, 1, -1, -1 - kLegendHeight);
  const double highest = std::log1p(std::max(1, *std::max_element(counts_.begin(), counts_.end())));
  const auto xOf = [&](int level) { return plot.left() + level * plot.width() / 256; };
  for (int level = 0; level < 256; ++level) {
    const int count = counts_[static_cast<std::size_t>(level)];
    if (count == 0) continue;
    const int bar = std::max(1, static_cast<int>(std::lround(std::log1p(count) / highest * plot.height())));
    painter.fillRect(QRect(xOf(level), plot.bottom() - bar + 1, std::max(1, xOf(level + 1) - xOf(level)), bar),
                     Qt::darkGray);
  }
  if (threshold_) {
    painter.setPen(QPen(Qt::red, 1));
    painter.drawLine(xOf(*threshold_), plot.top(), xOf(*threshold_), plot.bottom());
  }
  if (proposal_) {
    painter.setPen(QPen(Qt::blue, 1, Qt::DashLine));
    painter.drawLine(xOf(*proposal_), plot.top(), xOf(*proposal_), plot.bottom());
  }
  painter.setPen(Qt::black);
  painter.drawText(QRect(plot.left(), plot.bottom() + 2, plot.width(), kLegendHeight - 2), Qt::AlignLeft, Legend());
}

}  // namespace charcell
