#pragma once

#include <QImage>
#include <QWidget>

namespace charcell {

// A picture magnified pixel for pixel (or, when large, scaled down smoothly),
// with a grid between the pixels once they are large enough to tell apart.
// The view is always the picture's size times the factor. The wheel doubles
// and halves the factor about the pointer; the pixel under the mouse is
// reported as it moves.
class ZoomView : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kMinFactor = 1.0 / 64;
  static constexpr double kMaxFactor = 64;
  static constexpr double kGridFactor = 8;

  explicit ZoomView(QWidget* parent = nullptr);
  void SetPicture(const QImage& picture);
  void SetFactor(double factor);
  double factor() const { return factor_; }
  const QImage& picture() const { return picture_; }

 signals:
  void PixelHovered(const QString& text);
  // The wheel changed the factor: the spot of the picture (in its pixels)
  // that was under the pointer, and where the pointer is in the parent, so
  // that whoever scrolls the view can keep that spot under it.
  void ZoomedAbout(QPointF pictureSpot, QPointF pointerInParent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QImage picture_;
  double factor_ = 1;
};

// The text for the pixel at (x, y) of the picture: its place and its value.
QString PixelText(const QImage& picture, int x, int y);

}  // namespace charcell
