#pragma once

#include "imaging/CellGreyLevels.h"

#include <QWidget>

#include <optional>

namespace charcell {

// The cell's grey levels as bars, 0 at the left and 255 at the right, with
// the threshold (red) and Otsu's proposal (blue), each when there is one.
// The bars' heights are on a log scale, as the chart says: a clean scan's
// white bin holds most of the cell and would flatten the strokes' levels to
// nothing.
class GreyHistogram : public QWidget {
  Q_OBJECT
 public:
  explicit GreyHistogram(QWidget* parent = nullptr);
  void Show(const GreyLevelCounts& counts, std::optional<int> threshold, std::optional<int> proposal);

  std::optional<int> threshold() const { return threshold_; }
  std::optional<int> proposal() const { return proposal_; }
  const GreyLevelCounts& counts() const { return counts_; }
  // The line under the bars: the threshold, the proposal and the scale.
  QString Legend() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  GreyLevelCounts counts_{};
  std::optional<int> threshold_;
  std::optional<int> proposal_;
};

}  // namespace charcell
