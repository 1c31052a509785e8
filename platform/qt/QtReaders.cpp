#include "platform/qt/QtReaders.h"

#include "platform/PictureLimits.h"
#include "platform/qt/BitmapImage.h"
#include "platform/qt/PngCheck.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace charcell {

QtDecoded DecodeWithQtReaders(const std::string& bytes, const char* format) {
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setDecideFormatFromContent(*format == '\0');
  QtDecoded decoded;
  // Even asking for the size of a damaged PNG has libpng print on standard error.
  if (IsPng(bytes)) {
    if (auto damage = PngDamage(bytes)) {
      decoded.outcome = QtDecoding::NotValid;
      decoded.reason = std::move(*damage);
      return decoded;
    }
  }
  if (!reader.canRead()) return decoded;
  const QSize size = reader.size();
  if (size.isValid() && !WithinPictureLimit(size.width(), size.height())) {
    decoded.outcome = QtDecoding::TooLarge;
    decoded.width = size.width();
    decoded.height = size.height();
    return decoded;
  }
  // Qt's own allocation limit (256 MB) bounds a reader that cannot tell the
  // size before decoding; what it lets through past ours is refused alike.
  const QImage image = reader.read();
  if (!image.isNull() && !WithinPictureLimit(image.width(), image.height())) {
    decoded.outcome = QtDecoding::TooLarge;
    decoded.width = image.width();
    decoded.height = image.height();
    return decoded;
  }
  decoded.outcome = image.isNull() ? QtDecoding::NotValid : QtDecoding::Decoded;
  decoded.picture = BitmapOfImage(image);
  return decoded;
}

std::vector<std::string> QtReaderFormatNames() {
  std::vector<std::string> names;
  for (const QByteArray& format : QImageReader::supportedImageFormats())
    names.push_back(format.toLower().toStdString());
  return names;
}

}  // namespace charcell
