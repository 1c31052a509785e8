#include "imaging/ResizeBilinear.h"

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace charcell {

namespace {

// The source coordinate of a destination index. When shrinking, the scale
// itself (not one half) is added: that keeps the coordinate strictly below the
// source size, since (d - 1) * s / d + d / s < s whenever d < s.
double SourceCoordinate(int index, double scale) {
  return scale >= 1.0 ? index / scale : index / scale + scale;
}

// Every destination row takes the same source bytes of its two rows with the
// same fractions: value i of a row is channel i % 3 of column i / 3.
struct ValueColumns {
  std::vector<std::int32_t> here;   // byte offset of the left neighbour
  std::vector<std::int32_t> right;  // of the right one, or of the left one on the last column
  std::vector<double> fx;
};

ValueColumns ColumnsOf(int sourceWidth, int destinationWidth) {
  const double xScale = static_cast<double>(destinationWidth) / sourceWidth;
  ValueColumns columns;
  columns.here.reserve(3 * static_cast<std::size_t>(destinationWidth));
  columns.right.reserve(3 * static_cast<std::size_t>(destinationWidth));
  columns.fx.reserve(3 * static_cast<std::size_t>(destinationWidth));
  for (int x = 0; x < destinationWidth; ++x) {
    const double sx = SourceCoordinate(x, xScale);
    const int ix = static_cast<int>(std::floor(sx));
    const bool lastColumn = ix == sourceWidth - 1;
    for (int k = 0; k < 3; ++k) {
      columns.here.push_back(3 * ix + k);
      columns.right.push_back((lastColumn ? 3 * ix : 3 * ix + 3) + k);
      columns.fx.push_back(sx - ix);
    }
  }
  return columns;
}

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

void InterpolateRow(const ValueColumns& columns, const std::uint8_t* row, const std::uint8_t* below, double fy,
                    std::uint8_t* out) {
  const int count = static_cast<int>(columns.here.size());
  for (int i = 0; i < count; ++i) out[i] = Interpolate(row, below, columns.here[i], columns.right[i], columns.fx[i], fy);
}

// The four bytes from p, each widened to an int.
__attribute__((target("avx2"))) inline __m128i FourBytes(const std::uint8_t* p) {
  std::int32_t word;
  std::memcpy(&word, p, sizeof word);
  return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(word));
}

// A column's three channels at a time in four lanes, each with the very
// operations of Interpolate in the same order (no fused multiply-add). Each
// load takes a fourth byte past the three it uses, so the rows need one
// readable byte past their last pixel; the fourth lane is never stored.
__attribute__((target("avx2"))) void InterpolateRowAvx2(const ValueColumns& columns, const std::uint8_t* row,
                                                        const std::uint8_t* below, double fy, std::uint8_t* out) {
  const int count = static_cast<int>(columns.here.size());
  const __m256d fyv = _mm256_set1_pd(fy);
  const __m128i lowByte = _mm_set1_epi32(0xFF);
  for (int i = 0; i < count; i += 3) {
    const int here = columns.here[i];
    const int right = columns.right[i];
    const __m128i v = FourBytes(row + here);
    const __m128i r = FourBytes(row + right);
    const __m128i b = FourBytes(below + here);
    const __m128i br = FourBytes(below + right);
    const __m256d fx = _mm256_set1_pd(columns.fx[i]);
    const __m256d vd = _mm256_cvtepi32_pd(v);
    const __m256d dx = _mm256_cvtepi32_pd(_mm_sub_epi32(r, v));
    const __m256d dy = _mm256_cvtepi32_pd(_mm_sub_epi32(b, v));
    const __m256d dxy = _mm256_cvtepi32_pd(_mm_sub_epi32(_mm_sub_epi32(_mm_add_epi32(v, br), r), b));
    const __m256d value = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(vd, _mm256_mul_pd(dx, fx)), _mm256_mul_pd(dy, fyv)),
                                        _mm256_mul_pd(_mm256_mul_pd(dxy, fx), fyv));
    // The low byte of each truncated int, as the plain cast keeps it.
    const __m128i ints = _mm_and_si128(_mm256_cvttpd_epi32(value), lowByte);
    const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(ints, ints), ints);
    const auto word = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
    out[i] = static_cast<std::uint8_t>(word);
    out[i + 1] = static_cast<std::uint8_t>(word >> 8);
    out[i + 2] = static_cast<std::uint8_t>(word >> 16);
  }
}

}  // namespace

void ResizeBilinear(const Bitmap& source, Bitmap& destination) {
  if (source.Empty() || destination.Empty()) return;
  const int sw = source.Width();
  const int sh = source.Height();
  const int dw = destination.Width();
  const int dh = destination.Height();
  const double yScale = static_cast<double>(dh) / sh;
  const ValueColumns columns = ColumnsOf(sw, dw);

  // Every row but the last has the next one after it to read into; the last
  // is read from a copy with room past its end.
  const bool lanes = __builtin_cpu_supports("avx2");
  std::vector<std::uint8_t> lastRow;
  if (lanes) {
    lastRow.assign(3 * static_cast<std::size_t>(sw) + 4, 0);
    std::memcpy(lastRow.data(), source.ScanLine(sh - 1), 3 * static_cast<std::size_t>(sw));
  }
  const auto rowAt = [&](int j) { return lanes && j == sh - 1 ? lastRow.data() : source.ScanLine(j); };

  for (int y = 0; y < dh; ++y) {
    std::uint8_t* out = destination.ScanLine(y);
    const double sy = SourceCoordinate(y, yScale);
    const int iy = static_cast<int>(std::floor(sy));
    const double fy = sy - iy;
    const std::uint8_t* row = rowAt(iy);
    const std::uint8_t* below = rowAt(iy == sh - 1 ? iy : iy + 1);
    if (lanes) {
      InterpolateRowAvx2(columns, row, below, fy, out);
    } else {
      InterpolateRow(columns, row, below, fy, out);
    }
  }
}

}  // namespace charcell
