#include "imaging/CellPictureBinarisation.h"

#include "imaging/BinarizePixel.h"
#include "imaging/CellPictureBinarisationKernels.h"
#include "imaging/ProcessorExtensions.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace charcell {

namespace {

void CheckCellSize(int width, int height) {
  if (width != CellWidth || height != CellHeight) {
    throw std::invalid_argument("BinariseCellPicture: a picture of " + std::to_string(width) + " x " +
                                std::to_string(height) + " pixels, not of the cell's 46 x 90");
  }
}

}  // namespace

void BinariseCellPicture(const Bitmap& cell, int threshold, Plane& work, [[maybe_unused]] VectorLanes lanes) {
  // Every row is read 46 pixels wide, sixteen bytes at a time by the lanes.
  CheckCellSize(cell.Width(), cell.Height());
  const auto out = [&](int y) { return work[static_cast<std::size_t>(y)].data(); };
#ifdef CHARCELL_X86_KERNELS
  if (lanes == VectorLanes::WhereAvailable && kernels::HaveAvx2()) {
    for (int y = 0; y < CellHeight; ++y) kernels::BinariseRowAvx2(cell.ScanLine(y), threshold, out(y));
    return;
  }
#endif
  for (int y = 0; y < CellHeight; ++y) kernels::BinariseRow(cell.ScanLine(y), threshold, out(y), 0);
}

void BinariseCellPicture(const GreyLevels& cell, int threshold, Plane& work) {
  CheckCellSize(cell.width, cell.height);
  // A pixel of three equal bytes v has the grey level v or v - 1, never
  // below its predecessor's: the levels that come out white are those from
  // the first that does on.
  int firstWhite = 0;
  while (firstWhite < 256 && BinarizePixel(firstWhite, firstWhite, firstWhite, threshold) == 0) ++firstWhite;
  // A row through local arrays of a whole number of vectors: an int written
  // straight through `out` might be a level, and each had to be read again.
  constexpr int kRoom = 48;
  static_assert(kRoom >= CellWidth && kRoom % 16 == 0);
  for (int y = 0; y < CellHeight; ++y) {
    std::uint8_t levels[kRoom] = {};
    std::memcpy(levels, cell.Row(y), CellWidth);
    std::int32_t values[kRoom];
    for (int x = 0; x < kRoom; ++x) values[x] = levels[x] >= firstWhite ? 255 : 0;
    std::memcpy(work[static_cast<std::size_t>(y)].data(), values, CellWidth * sizeof(std::int32_t));
  }
}

}  // namespace charcell
