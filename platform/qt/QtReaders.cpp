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
  const QImage image = reader.read();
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
