#include "platform/qt/BitmapImage.h"

#include <cstring>

namespace charcell {

QImage ImageOfBitmap(const Bitmap& picture) {
  if (picture.Empty()) return {};
  QImage image(picture.Width(), picture.Height(), QImage::Format_BGR888);
  const std::size_t rowBytes = static_cast<std::size_t>(picture.Width()) * 3;
  for (int y = 0; y < picture.Height(); ++y) std::memcpy(image.scanLine(y), picture.ScanLine(y), rowBytes);
  return image;
}

Bitmap BitmapOfImage(const QImage& image) {
  if (image.isNull()) return {};
  const QImage converted =
      image.format() == QImage::Format_BGR888 ? image : image.convertToFormat(QImage::Format_BGR888);
  Bitmap picture(converted.width(), converted.height());
  const std::size_t rowBytes = static_cast<std::size_t>(converted.width()) * 3;
  for (int y = 0; y < converted.height(); ++y) std::memcpy(picture.ScanLine(y), converted.constScanLine(y), rowBytes);
  return picture;
}

}  // namespace charcell
