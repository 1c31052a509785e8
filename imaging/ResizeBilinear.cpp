#include "imaging/ResizeBilinear.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace charcell {

namespace {

// The source coordinate of a destination index. When shrinking, the scale
// itself (not one half) is added: that keeps the coordinate strictly below the
// source size, since (d - 1) * s / d + d / s < s whenever d < s.
double SourceCoordinate(int index, double scale) {
  return scale >= 1.0 ? index / scale : index / scale + scale;
}

}  // namespace

void ResizeBilinear(const Bitmap& source, Bitmap& destination) {
  if (source.Empty() || destination.Empty()) return;
  const int sw = source.Width();
  const int sh = source.Height();
  const int dw = destination.Width();
  const int dh = destination.Height();
  const double xScale = static_cast<double>(dw) / sw;
  const double yScale = static_cast<double>(dh) / sh;

  std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(sh));
  for (int j = 0; j < sh; ++j) rows[static_cast<std::size_t>(j)] = source.ScanLine(j);

  // Every row takes the same columns with the same fractions.
  struct Column {
    int here;   // byte offset of the left neighbour
    int right;  // byte offset of the right neighbour, or of the left one on the last column
    double fx;
  };
  std::vector<Column> columns(static_cast<std::size_t>(dw));
  for (int x = 0; x < dw; ++x) {
    const double sx = SourceCoordinate(x, xScale);
    const int ix = static_cast<int>(std::floor(sx));
    const bool lastColumn = ix == sw - 1;
    columns[static_cast<std::size_t>(x)] = {3 * ix, lastColumn ? 3 * ix : 3 * ix + 3, sx - ix};
  }

  for (int y = 0; y < dh; ++y) {
    std::uint8_t* out = destination.ScanLine(y);
    const double sy = SourceCoordinate(y, yScale);
    const int iy = static_cast<int>(std::floor(sy));
    const double fy = sy - iy;
    const std::uint8_t* row = rows[static_cast<std::size_t>(iy)];
    const std::uint8_t* below = rows[static_cast<std::size_t>(iy == sh - 1 ? iy : iy + 1)];
    for (int x = 0; x < dw; ++x) {
      const Column& column = columns[static_cast<std::size_t>(x)];
      const double fx = column.fx;
      const int here = column.here;
      const int right = column.right;
      // On the last column right is here, and on the last row below is row:
      // the differences that reach past the picture then come out 0 by
      // themselves, without a test.
      for (int k = 0; k < 3; ++k) {
        const int v = row[here + k];
        const int dx = row[right + k] - v;
        const int dy = below[here + k] - v;
        const int dxy = v + below[right + k] - row[right + k] - below[here + k];
        const double value = v + dx * fx + dy * fy + dxy * fx * fy;
        out[3 * x + k] = static_cast<std::uint8_t>(static_cast<int>(value));
      }
    }
  }
}

}  // namespace charcell
