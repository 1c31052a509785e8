#pragma once

#include "app/CellGreyLevels.h"

#include <QWidget>

#include <optional>

namespace charcell {

// The cell's grey levels as bars, 0 at the left and 255 at the right, with
// the threshold (red) and Otsu's proposal (blue, when there is one) marked.
class GreyHistogram : public QWidget {
  Q_OBJECT
 public:
  explicit GreyHistogram(QWidget* parent = nullptr);
  void Show(const GreyLevelCounts& counts, int threshold, std::optional<int> proposal);

  int threshold() const { return threshold_; }
  std::optional<int> proposal() const { return proposal_; }
  const GreyLevelCounts& counts() const { return counts_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  GreyLevelCounts counts_{};
  int threshold_ = 0;
  std::optional<int> proposal_;
};

}  // namespace charcell
