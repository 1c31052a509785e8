#include "pictures/OpenPicture.h"

#include "platform/JpegCodec.h"
#include "platform/PictureFile.h"
#include "workspace/ColourPlanes.h"

#include <optional>
#include <string>

namespace charcell {
namespace {

// What the views are given, if anything, and whether that is also the picture
// whose pixels go on (so that the file is not decoded twice).
struct ViewsReading {
  std::optional<Bitmap> shown;
  bool isThePicture = false;
};

ViewsReading ReadForViews(const std::string& path, int entry) {
  if (entry == kAllPicturesEntry) {
    if (!HasPictureKind(path)) return {LoadPictureOfAnyFormat(path), true};
    const PictureKind kind = PictureKindOf(path);
    return {LoadPicture(path, kind), kind == PictureKind::Bitmap || kind == PictureKind::Jpeg};
  }
  if (entry == kJpegEntry) return {DecodeJpeg(ReadFileBytes(path)), true};
  return {};  // the other entries leave the views alone
}

}  // namespace

std::optional<Bitmap> ReadPictureOnce(const std::string& path, const FileContent& content,
                                      const RowsWanted& rowsWanted) {
  if (rowsWanted && HasPictureKind(path) && PictureKindOf(path) == PictureKind::Jpeg)
    return DecodeJpegRows(content(), rowsWanted);
  ViewsReading read = ReadForViews(path, kAllPicturesEntry);
  if (!read.isThePicture) return std::nullopt;
  return std::move(read.shown);
}

void OpenPictureFile(Workspace& ws, const std::string& path, int entry, const std::function<void()>& viewsGiven) {
  const ViewsReading read = ReadForViews(path, entry);
  if (read.shown) {
    ws.Image1 = *read.shown;
    ws.Image2 = *read.shown;
  }
  if (viewsGiven) viewsGiven();

  // Anything else must be a bitmap file, whatever its name says.
  const Bitmap picture = read.isThePicture ? *read.shown : LoadPicture(path, PictureKind::Bitmap);

  CopyPictureToColourPlanes(picture, ws.BluePlane, ws.GreenPlane, ws.RedPlane);
  ws.ProcessedFlag = 0;
  ws.Image2 = picture;
}

void OpenPicture(Workspace& ws, const Bitmap& picture) {
  ws.Image1 = picture;
  CopyPictureToColourPlanes(picture, ws.BluePlane, ws.GreenPlane, ws.RedPlane);
  ws.ProcessedFlag = 0;
  ws.Image2 = picture;
}

}  // namespace charcell
