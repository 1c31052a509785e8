#include "imaging/BinarizePixel.h"
#include "imaging/ImagingCommands.h"

#include <algorithm>
#include <utility>

namespace charcell {
namespace {

Binarisation BinariseCell(Workspace& ws, int threshold) {
  const PictureCheck check = CheckFirstView(ws);
  Bitmap canvas;
  if (ws.SourceSelector == 0) {
    canvas = ws.Image1;
  } else if (ws.SourceSelector == 1) {
    canvas = ws.Image2;
    ws.SourceSelector = 0;
  }
  ws.Threshold = threshold;

  // The cell always comes whole from the colour planes; a canvas smaller than
  // the cell (or none at all) receives only the pixels that lie inside it.
  const int canvasRows = std::min(CellHeight, canvas.Height());
  const int canvasColumns = std::min(CellWidth, canvas.Width());
  for (int y = 0; y < CellHeight; ++y) {
    std::uint8_t* pixel = y < canvasRows ? canvas.ScanLine(y) : nullptr;
    for (int x = 0; x < CellWidth; ++x) {
      ws.PixelValue = BinarizePixel(ws.BluePlane[y][x], ws.GreenPlane[y][x], ws.RedPlane[y][x], ws.Threshold);
      if (pixel != nullptr && x < canvasColumns) {
        const auto value = static_cast<std::uint8_t>(ws.PixelValue);
        pixel[3 * x] = value;
        pixel[3 * x + 1] = value;
        pixel[3 * x + 2] = value;
      }
      ws.WorkPlane[y][x] = ws.PixelValue;
    }
  }
  ws.ProcessedFlag = 1;
  const Binarisation result{check, canvas.Width(), canvas.Height()};
  ws.Image2 = std::move(canvas);
  return result;
}

}  // namespace

Binarisation BinarisePicture(Workspace& ws, int threshold) {
  for (auto& row : ws.WorkPlane) row.fill(255);
  return BinariseCell(ws, threshold);
}

}  // namespace charcell
