#include "imaging/ImagingCommands.h"

#include <algorithm>
#include <utility>

namespace charcell {

namespace {

std::uint8_t Negative(std::int32_t planeValue) {
  return static_cast<std::uint8_t>(255 - (planeValue & 0xFF));
}

}  // namespace

PictureCheck InvertPicture(Workspace& ws) {
  const PictureCheck check = CheckFirstView(ws);
  Bitmap canvas = ws.Image2;
  // Every new value comes from a plane; pixels of a picture larger than the
  // planes have no plane cell and keep what they show.
  const int rows = std::min(canvas.Height(), PlaneSize);
  const int columns = std::min(canvas.Width(), PlaneSize);
  for (int y = 0; y < rows; ++y) {
    std::uint8_t* pixel = canvas.ScanLine(y);
    for (int x = 0; x < columns; ++x, pixel += 3) {
      if (ws.ProcessedFlag == 1) {
        const std::uint8_t n = Negative(ws.FilterPlane[y][x]);
        pixel[0] = n;
        pixel[1] = n;
        pixel[2] = n;
        ws.WorkPlane[y][x] = n;
      } else {
        pixel[0] = Negative(ws.BluePlane[y][x]);
        pixel[1] = Negative(ws.GreenPlane[y][x]);
        pixel[2] = Negative(ws.RedPlane[y][x]);
      }
    }
  }
  ws.Image2 = std::move(canvas);
  return check;
}

}  // namespace charcell
