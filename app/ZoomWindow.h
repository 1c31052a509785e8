#pragma once

#include "imaging/CellGreyLevels.h"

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
  // The grey levels under a caption that says which pixels they are of; the
  // threshold once the cell has been binarised at one, and the proposal
  // once there is a picture.
  void ShowGreyLevels(const QString& caption, const GreyLevelCounts& counts, std::optional<int> threshold,
                      std::optional<int> proposal);

  ZoomView* view() const { return view_; }
  QScrollArea* scroller() const { return scroll_; }
  GreyHistogram* histogram() const { return histogram_; }
  QString greyLevelsCaption() const;

 private:
  // Scrolls so that the spot of the picture is under the pointer again.
  void KeepUnderPointer(QPointF pictureSpot, QPointF pointerInViewport);

  QLabel* caption_;
  QScrollArea* scroll_;
  ZoomView* view_;
  QLabel* levelsCaption_;
  GreyHistogram* histogram_;
};

}  // namespace charcell
