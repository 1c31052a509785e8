/*
 * Paints cell values as greys over the top-left corner of a copied canvas, three equal bytes a
 * pixel.
 */
#include "features/CellPicture.h"

#include <algorithm>
#include <cstdint>

namespace charcell {

Bitmap DrawCellOnCopy(const Bitmap& canvas, const CellGrid& values) {
  Bitmap picture = canvas;
  const int rows = std::min(picture.Height(), CellHeight);
  const int columns = std::min(picture.Width(), CellWidth);
  for (int y = 0; y < rows; ++y) {
    std::uint8_t* line = picture.ScanLine(y);
    for (int x = 0; x < columns; ++x) {
      // Values outside 0 to 255 wrap instead of being clamped: 256 turns black.
      const auto low = static_cast<std::uint8_t>(values[y][x]);
      line[3 * x] = low;
      line[3 * x + 1] = low;
      line[3 * x + 2] = low;
    }
  }
  return picture;
}

}  // namespace charcell
