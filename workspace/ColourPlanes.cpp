/*
 * Splits a picture's interleaved three-byte pixels into separate colour planes; an empty picture
 * leaves all three untouched.
 */
#include "workspace/ColourPlanes.h"

#include <algorithm>

namespace charcell {

void CopyPictureToColourPlanes(const Bitmap& picture, Plane& blue, Plane& green, Plane& red) {
  if (picture.Empty()) return;
  const int rows = std::min(picture.Height(), PlaneSize);
  const int columns = std::min(picture.Width(), PlaneSize);
  for (int y = 0; y < rows; ++y) {
    // Fetching each row's start afresh keeps rows aligned when columns beyond PlaneSize were left
    // unread.
    const std::uint8_t* pixel = picture.ScanLine(y);
    for (int x = 0; x < columns; ++x, pixel += 3) {
      blue[y][x] = pixel[0];
      green[y][x] = pixel[1];
      red[y][x] = pixel[2];
    }
  }
}

}  // namespace charcell
