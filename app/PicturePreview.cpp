#include "app/PicturePreview.h"

#include "platform/PictureFile.h"
#include "platform/qt/BitmapImage.h"

#include <exception>

namespace charcell {

QImage PreviewPicture(const QString& path, const QSize& box) {
  try {
    return ImageOfBitmap(LoadPictureOfAnyFormat(path.toStdString()))
        .scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  } catch (const std::exception&) {
    // A file that cannot be opened simply has no preview; opening it says why.
    return {};
  }
}

}  // namespace charcell
