/*
 * Writes the second view's picture to a file in the requested kind, refusing an empty view before
 * any file is touched.
 */
#include "pictures/SavePicture.h"

#include "platform/PictureFile.h"
#include "workspace/MissingPicture.h"

namespace charcell {

void SaveResultPicture(const Workspace& ws, const std::string& path, SavedKind kind) {
  if (ws.Image2.Empty()) throw MissingPicture();
  if (kind == SavedKind::Bitmap) {
    SaveBitmapPicture(path, ws.Image2);
  } else {
    SaveJpegPicture(path, ws.Image2);
  }
}

}  // namespace charcell
