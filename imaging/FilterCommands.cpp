#include "imaging/Filters.h"
#include "imaging/ImagingCommands.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace charcell {

namespace {

using PlaneFilter = void (*)(Plane& out, const Plane& in);

// Filters all of WorkPlane into FilterPlane and returns a copy of the second
// view's picture showing the result in grey; the covered cells of WorkPlane
// take the result too, so that the next command reads it. Pixels of a picture
// larger than the planes have no plane cell and keep what they show.
Bitmap FilterIntoCanvas(Workspace& ws, PlaneFilter filter) {
  Bitmap canvas = ws.Image2;
  filter(ws.FilterPlane, ws.WorkPlane);
  const int rows = std::min(canvas.Height(), PlaneSize);
  const int columns = std::min(canvas.Width(), PlaneSize);
  for (int y = 0; y < rows; ++y) {
    std::uint8_t* pixel = canvas.ScanLine(y);
    for (int x = 0; x < columns; ++x, pixel += 3) {
      const std::int32_t value = ws.FilterPlane[y][x];
      const auto grey = static_cast<std::uint8_t>(value);
      pixel[0] = grey;
      pixel[1] = grey;
      pixel[2] = grey;
      ws.WorkPlane[y][x] = value;
    }
  }
  return canvas;
}

}  // namespace

PictureCheck ExtractContour(Workspace& ws) {
  const PictureCheck check = CheckFirstView(ws);
  Bitmap canvas = FilterIntoCanvas(ws, LaplacianFilter);
  // The negative now takes its values from the contour.
  ws.ProcessedFlag = 1;
  ws.Image2 = std::move(canvas);
  return check;
}

PictureCheck ApplyHighPass(Workspace& ws) {
  const PictureCheck check = CheckFirstView(ws);
  ws.Image2 = FilterIntoCanvas(ws, HighPassFilter);
  return check;
}

}  // namespace charcell
