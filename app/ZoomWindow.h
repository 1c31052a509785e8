#pragma once

#include "imaging/CellGreyLevels.h"

#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QStatusBar;

namespace charcell {

class GreyHistogram;
class ZoomView;

// A window beside the main one: one view's picture magnified, below it the
// cell's grey levels with the threshold and Otsu's proposal, and at its foot
// a status bar naming the pixel under the mouse, where the eye already is.
class ZoomWindow : public QWidget {
  Q_OBJECT
 public:
  explicit ZoomWindow(QWidget* parent);
  // Shows the picture of the named view at a first factor the wheel then
  // changes: a whole one that brings it near 400 pixels, or for a picture
  // larger than that, the one that fits it into 400.
  void ShowPicture(const QString& viewName, const QImage& picture);
  // The same view's picture after a command: the factor stays while the
  // picture keeps its size; a picture of another size (a new one opened, a
  // normalisation) is shown at its own first factor.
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
  // The pixel under the mouse and its value; empty until the mouse moves over
  // the picture, and again once the picture changes.
  QLabel* pixelReadout() const { return pixelReadout_; }

 private:
  // Scrolls so that the spot of the picture is under the pointer again.
  void KeepUnderPointer(QPointF pictureSpot, QPointF pointerInViewport);
  // Names the view and its picture's size, and no pixel yet.
  void ShowCaption(const QString& viewName, const QImage& picture);

  QLabel* caption_;
  QScrollArea* scroll_;
  ZoomView* view_;
  QLabel* levelsCaption_;
  GreyHistogram* histogram_;
  QStatusBar* statusBar_;
  QLabel* pixelReadout_;
};

}  // namespace charcell
