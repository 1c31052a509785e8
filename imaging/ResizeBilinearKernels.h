#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace charcell::kernels {

// Every destination row takes the same source bytes of its two rows with the
// same fractions: value i of a row is channel i % channels of column
// i / channels (three for a 24-bit picture, one for grey levels).
struct ValueColumns {
  std::vector<std::int32_t> here;   // byte offset of the left neighbour
  std::vector<std::int32_t> right;  // of the right one, or of the left one on the last column
  std::vector<double> fx;
  // Where each four values in turn find their bytes within the sixteen from
  // the least of their offsets: byte 4j of a control picks value j's byte,
  // the other three are zero. Only when every four values fit in sixteen
  // bytes.
  struct Shuffle {
    alignas(16) std::uint8_t here[16];
    alignas(16) std::uint8_t right[16];
    std::int32_t hereBase;
    std::int32_t rightBase;
  };
  std::vector<Shuffle> shuffles;
};

// On the last column right is here, and on the last row below is row: the
// differences that reach past the picture then come out 0 by themselves,
// without a test. The order of the terms is part of the result.
inline std::uint8_t Interpolate(const std::uint8_t* row, const std::uint8_t* below, int here, int right, double fx,
                                double fy) {
  const int v = row[here];
  const int dx = row[right] - v;
  const int dy = below[here] - v;
  const int dxy = v + below[right] - row[right] - below[here];
  const double value = v + dx * fx + dy * fy + dxy * fx * fy;
  return static_cast<std::uint8_t>(static_cast<int>(value));
}

#ifdef CHARCELL_X86_KERNELS
// The rows by AVX2 lanes (x86/ResizeBilinearAvx2.cpp), each value as
// Interpolate gives it.

// A column's three channels at a time; the rows need one readable byte past
// their last pixel.
void InterpolateRowAvx2(const ValueColumns& columns, const std::uint8_t* row, const std::uint8_t* below, double fy,
                        std::uint8_t* out);

// Eight values at a time by byte shuffles, where columns.shuffles is not
// empty; the rows need sixteen readable bytes from every offset.
void InterpolateRowShuffled(const ValueColumns& columns, const std::uint8_t* row, const std::uint8_t* below,
                            double fy, std::uint8_t* out);
#endif

}  // namespace charcell::kernels
