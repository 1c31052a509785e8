#include "app/OpenEntries.h"

#include "pictures/PictureEntries.h"

#include <QImageReader>

#include <iterator>

namespace charcell {
namespace {

struct ReadableKind {
  const char* format;  // as QImageReader names it
  const char* entry;
};
constexpr ReadableKind kReadableKinds[] = {
    {"png", "PNG (*.png)"},   {"tiff", "TIFF (*.tif *.tiff)"}, {"gif", "GIF (*.gif)"},
    {"webp", "WebP (*.webp)"},
};

}  // namespace

QStringList ReadableKindEntries() {
  const QList<QByteArray> formats = QImageReader::supportedImageFormats();
  QStringList entries;
  for (const auto& kind : kReadableKinds)
    if (formats.contains(kind.format)) entries << QString::fromLatin1(kind.entry);
  return entries;
}

int OpeningEntry(int dialogEntry) {
  return dialogEntry > static_cast<int>(std::size(kPictureFilters)) ? kAllPicturesEntry : dialogEntry;
}

}  // namespace charcell
