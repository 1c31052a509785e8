#include "imaging/CellPictureBinarisation.h"

#include "imaging/BinarizePixel.h"

#include <cstdint>

namespace charcell {
namespace {

typedef double Doubles __attribute__((vector_size(4 * sizeof(double))));
typedef std::int32_t Ints __attribute__((vector_size(4 * sizeof(std::int32_t))));

}  // namespace

// Four pixels at a time, each grey level by the very operations of GreyLevel
// in the same order.
__attribute__((target_clones("avx2", "default"))) void BinariseCellPicture(const Bitmap& cell, int threshold,
                                                                           Plane& work) {
  for (int y = 0; y < CellHeight; ++y) {
    const std::uint8_t* p = cell.ScanLine(y);
    std::int32_t* out = work[static_cast<std::size_t>(y)].data();
    int x = 0;
    for (; x + 4 <= CellWidth; x += 4, p += 12) {
      const Ints blue = {p[0], p[3], p[6], p[9]};
      const Ints green = {p[1], p[4], p[7], p[10]};
      const Ints red = {p[2], p[5], p[8], p[11]};
      const Doubles grey = (0.299 * __builtin_convertvector(blue, Doubles) +
                            0.587 * __builtin_convertvector(green, Doubles)) +
                           0.114 * __builtin_convertvector(red, Doubles);
      const Ints white = __builtin_convertvector(grey, Ints) > threshold;
      for (int j = 0; j < 4; ++j) out[x + j] = white[j] & 255;
    }
    for (; x < CellWidth; ++x, p += 3) out[x] = BinarizePixel(p[0], p[1], p[2], threshold);
  }
}

}  // namespace charcell
