#include "imaging/ImagingCommands.h"
#include "imaging/Thinning.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace charcell {

PictureCheck ThinPicture(Workspace& ws) {
  const PictureCheck check = CheckFirstView(ws);
  Bitmap thinned = ws.Image2;
  ThinBitmap(thinned);
  // WorkPlane takes the red byte of each pixel, over the part of the picture
  // that fits the plane. Row 0 keeps what the picture holds there (thinning
  // never changes it), so the features count what the view shows.
  const int rows = std::min(thinned.Height(), PlaneSize);
  const int columns = std::min(thinned.Width(), PlaneSize);
  const Bitmap& result = thinned;
  for (int y = 0; y < rows; ++y) {
    const std::uint8_t* pixel = result.ScanLine(y);
    for (int x = 0; x < columns; ++x, pixel += 3) ws.WorkPlane[y][x] = pixel[2];
  }
  // The next binarisation draws on the thinned picture.
  ws.SourceSelector = 1;
  ws.Image2 = std::move(thinned);
  return check;
}

}  // namespace charcell
