#include "app/ShownPicture.h"

#include <QImage>

#include <algorithm>

namespace charcell {

QSize ShownSize(QSize picture, QSize box, Enlarge enlarge) {
  if (picture.isEmpty()) return picture;
  if (picture.width() > box.width() || picture.height() > box.height())
    return picture.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
  if (enlarge == Enlarge::TinyPictures && picture.width() < kTinySide && picture.height() < kTinySide) {
    const int factor = std::min(box.width() / picture.width(), box.height() / picture.height());
    return picture * factor;
  }
  return picture;
}

QPixmap ShownPicture(const QImage& picture, QSize box, Enlarge enlarge) {
  const QSize size = ShownSize(picture.size(), box, enlarge);
  if (size == picture.size()) return QPixmap::fromImage(picture);
  const bool smaller = size.width() < picture.width();
  return QPixmap::fromImage(picture.scaled(size, Qt::IgnoreAspectRatio,
                                           smaller ? Qt::SmoothTransformation : Qt::FastTransformation));
}

}  // namespace charcell
