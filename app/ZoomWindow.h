#pragma once

#include "app/CellGreyLevels.h"

#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;

namespace charcell {

class GreyHistogram;
class ZoomView;

// A window beside the main one: one view's picture magnified, and below it
// the cell's grey levels with the threshold and Otsu's proposal.
class ZoomWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ZoomWindow(QWidget* parent);
  // Shows the picture of the named view at a first factor the wheel then
  // changes: a whole one that brings it near 400 pixels, or for a picture
  // larger than that, the one that fits it into 400.
  void ShowPicture(const QString& viewName, const QImage& picture);
  // The same view's picture after a command: the factor stays.
  void UpdatePicture(const QString& viewName, const QImage& picture);
  void ShowGreyLevels(const GreyLevelCounts& counts, int threshold, std::optional<int> proposal);

  ZoomView* view() const { return view_; }
  GreyHistogram* histogram() const { return histogram_; }

 private:
  QLabel* caption_;
  QScrollArea* scroll_;
  ZoomView* view_;
  GreyHistogram* histogram_;
};

}  // namespace charcell
