#include "app/ZoomView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace charcell {

QString PixelText(const QImage& picture, int x, int y) {
  const QRgb value = picture.pixel(x, y);
  return QString("(%1, %2)  R%3 G%4 B%5").arg(x).arg(y).arg(qRed(value)).arg(qGreen(value)).arg(qBlue(value));
}

ZoomView::ZoomView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setToolTip("滾輪放大縮小；滑鼠所在的點的位置與值顯示在下方的狀態列");
}

void ZoomView::SetPicture(const QImage& picture) {
  picture_ = picture;
  SetFactor(factor_);
}

void ZoomView::SetFactor(double factor) {
  factor_ = std::clamp(factor, kMinFactor, kMaxFactor);
  // Fixed, not a minimum: a step out has to shrink the view as much as a step
  // in grew it, or the picture is stretched over the larger size.
  setFixedSize((picture_.size() * factor_).expandedTo(QSize(1, 1)));
  update();
}

void ZoomView::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, factor_ < 1);
  painter.drawImage(rect(), picture_);
  if (factor_ < kGridFactor) return;
  painter.setPen(QColor(128, 128, 128, 160));
  for (int x = 0; x <= picture_.width(); ++x) painter.drawLine(QPointF(x * factor_, 0), QPointF(x * factor_, height()));
  for (int y = 0; y <= picture_.height(); ++y) painter.drawLine(QPointF(0, y * factor_), QPointF(width(), y * factor_));
}

void ZoomView::wheelEvent(QWheelEvent* event) {
  event->accept();
  const int steps = event->angleDelta().y();
  if (steps == 0) return;
  const QPointF spot = event->position() / factor_;
  const QPointF pointer = mapToParent(event->position());
  SetFactor(steps > 0 ? factor_ * 2 : factor_ / 2);
  emit ZoomedAbout(spot, pointer);
}

// The picture is drawn over the whole view, whose sides are rounded to whole
// pixels below a factor of one: the pixel drawn under the pointer is found
// from the view's size, not from the factor.
void ZoomView::mouseMoveEvent(QMouseEvent* event) {
  if (picture_.isNull()) return;
  const auto x = static_cast<int>(event->position().x() * picture_.width() / width());
  const auto y = static_cast<int>(event->position().y() * picture_.height() / height());
  if (picture_.valid(x, y)) emit PixelHovered(PixelText(picture_, x, y));
}

}  // namespace charcell
