#include "imaging/CellPictureBinarisation.h"

#include "imaging/CellPictureBinarisationKernels.h"
#include "imaging/ProcessorExtensions.h"

#include <cstddef>
#include <stdexcept>
#include <string>

namespace charcell {

void BinariseCellPicture(const Bitmap& cell, int threshold, Plane& work, [[maybe_unused]] VectorLanes lanes) {
  // Every row is read 46 pixels wide, sixteen bytes at a time by the lanes.
  if (cell.Width() != CellWidth || cell.Height() != CellHeight) {
    throw std::invalid_argument("BinariseCellPicture: a picture of " + std::to_string(cell.Width()) + " x " +
                                std::to_string(cell.Height()) + " pixels, not of the cell's 46 x 90");
  }
  const auto out = [&](int y) { return work[static_cast<std::size_t>(y)].data(); };
#ifdef CHARCELL_X86_KERNELS
  if (lanes == VectorLanes::WhereAvailable && kernels::HaveAvx2()) {
    for (int y = 0; y < CellHeight; ++y) kernels::BinariseRowAvx2(cell.ScanLine(y), threshold, out(y));
    return;
  }
#endif
  for (int y = 0; y < CellHeight; ++y) kernels::BinariseRow(cell.ScanLine(y), threshold, out(y), 0);
}

}  // namespace charcell
