#pragma once

#include "imaging/BinarizePixel.h"
#include "workspace/Workspace.h"

#include <cstdint>

namespace charcell::kernels {

// The pixels of one of the cell's rows from column `from` on, one at a time.
inline void BinariseRow(const std::uint8_t* p, int threshold, std::int32_t* out, int from) {
  for (int x = from; x < CellWidth; ++x) out[x] = BinarizePixel(p[3 * x], p[3 * x + 1], p[3 * x + 2], threshold);
}

#ifdef CHARCELL_X86_KERNELS
// The same from column 0 by AVX2 lanes (x86/CellPictureBinarisationAvx2.cpp),
// each pixel as BinarizePixel gives it.
void BinariseRowAvx2(const std::uint8_t* p, int threshold, std::int32_t* out);
#endif

}  // namespace charcell::kernels
