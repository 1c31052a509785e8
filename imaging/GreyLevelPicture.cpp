#include "imaging/GreyLevel.h"
#include "imaging/ImagingCommands.h"

#include <algorithm>
#include <utility>

namespace charcell {

PictureCheck MakeGreyLevelPicture(Workspace& ws) {
  const PictureCheck check = CheckFirstView(ws);
  Bitmap picture = ws.Image1;
  // A picture larger than the planes is converted whole, since each pixel is
  // computed from its own bytes; WorkPlane takes only the part that fits.
  const int planeColumns = std::min(picture.Width(), PlaneSize);
  for (int y = 0; y < picture.Height(); ++y) {
    std::uint8_t* pixel = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x, pixel += 3) {
      ws.PixelValue = GreyLevel(pixel[0], pixel[1], pixel[2]);
      const auto grey = static_cast<std::uint8_t>(ws.PixelValue);
      pixel[0] = grey;
      pixel[1] = grey;
      pixel[2] = grey;
      if (y < PlaneSize && x < planeColumns) ws.WorkPlane[y][x] = ws.PixelValue;
    }
  }
  ws.Image2 = std::move(picture);
  return check;
}

}  // namespace charcell
