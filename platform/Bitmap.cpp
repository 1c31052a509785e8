#include "platform/Bitmap.h"

namespace charcell {

Bitmap::Bitmap(int width, int height) : image_(width, height, QImage::Format_BGR888) {
  image_.fill(Qt::white);
}

Bitmap Bitmap::fromImage(const QImage& image) {
  Bitmap bitmap;
  if (image.isNull()) return bitmap;
  bitmap.image_ = image.format() == QImage::Format_BGR888
                      ? image
                      : image.convertToFormat(QImage::Format_BGR888);
  return bitmap;
}

}  // namespace charcell
