#include "imaging/ResizeBilinear.h"

#include <immintrin.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace charcell {

namespace {

// The source coordinate of a destination index. When shrinking, the scale
// itself (not one half) is added: that keeps the coordinate strictly below the
// source size, since (d - 1) * s / d + d / s < s whenever d < s.
double SourceCoordinate(int index, double scale) {
  return scale >= 1.0 ? index / scale : index / scale + scale;
}

// The two source rows a destination row blends, and how far it lies
// between them; on the last row below is row.
struct SourceRows {
  int row;
  int below;
  double fy;
};

SourceRows SourceRowsOf(int y, double yScale, int sourceHeight) {
  const double sy = SourceCoordinate(y, yScale);
  const int iy = static_cast<int>(std::floor(sy));
  return {iy, iy == sourceHeight - 1 ? iy : iy + 1, sy - iy};
}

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

// The shuffles of every four values, or none when some four reach further
// than sixteen bytes (a strong shrink).
std::vector<ValueColumns::Shuffle> ShufflesOf(const ValueColumns& columns) {
  std::vector<ValueColumns::Shuffle> shuffles(columns.here.size() / 4);
  for (std::size_t g = 0; g < shuffles.size(); ++g) {
    const auto first = static_cast<std::ptrdiff_t>(4 * g);
    shuffles[g].hereBase = *std::min_element(columns.here.begin() + first, columns.here.begin() + first + 4);
    shuffles[g].rightBase = *std::min_element(columns.right.begin() + first, columns.right.begin() + first + 4);
    for (std::size_t j = 0; j < 4; ++j) {
      const std::size_t i = 4 * g + j;
      const std::int32_t here = columns.here[i] - shuffles[g].hereBase;
      const std::int32_t right = columns.right[i] - shuffles[g].rightBase;
      if (here > 15 || right > 15) return {};
      for (std::size_t b = 0; b < 4; ++b) {
        shuffles[g].here[4 * j + b] = b == 0 ? static_cast<std::uint8_t>(here) : 0x80;
        shuffles[g].right[4 * j + b] = b == 0 ? static_cast<std::uint8_t>(right) : 0x80;
      }
    }
  }
  return shuffles;
}

ValueColumns ColumnsOf(int sourceWidth, int destinationWidth, int channels) {
  const double xScale = static_cast<double>(destinationWidth) / sourceWidth;
  const auto values = static_cast<std::size_t>(channels) * static_cast<std::size_t>(destinationWidth);
  ValueColumns columns;
  columns.here.reserve(values);
  columns.right.reserve(values);
  columns.fx.reserve(values);
  for (int x = 0; x < destinationWidth; ++x) {
    const double sx = SourceCoordinate(x, xScale);
    const int ix = static_cast<int>(std::floor(sx));
    const bool lastColumn = ix == sourceWidth - 1;
    for (int k = 0; k < channels; ++k) {
      columns.here.push_back(channels * ix + k);
      columns.right.push_back((lastColumn ? channels * ix : channels * ix + channels) + k);
      columns.fx.push_back(sx - ix);
    }
  }
  columns.shuffles = ShufflesOf(columns);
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

// Sixteen bytes from each of two places, side by side.
__attribute__((target("avx2"))) inline __m256i Sixteen(const std::uint8_t* first, const std::uint8_t* second) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(second)), 1);
}

// The four ints of one half, as doubles.
__attribute__((target("avx2"))) inline __m256d WideHalf(__m256i ints, int half) {
  return _mm256_cvtepi32_pd(half ? _mm256_extracti128_si256(ints, 1) : _mm256_castsi256_si128(ints));
}

// The same, eight values at a time with no lane to spare: each four take
// their bytes from the sixteen at the least of their offsets, by one shuffle
// per neighbour. The rows need sixteen readable bytes from every offset.
__attribute__((target("avx2"))) void InterpolateRowShuffled(const ValueColumns& columns, const std::uint8_t* row,
                                                            const std::uint8_t* below, double fy, std::uint8_t* out) {
  const int count = static_cast<int>(columns.here.size());
  const __m256d fyv = _mm256_set1_pd(fy);
  const __m128i lowByte = _mm_set1_epi32(0xFF);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const ValueColumns::Shuffle* shuffle = &columns.shuffles[static_cast<std::size_t>(i / 4)];
    const int here0 = shuffle[0].hereBase, here1 = shuffle[1].hereBase;
    const int right0 = shuffle[0].rightBase, right1 = shuffle[1].rightBase;
    const __m256i pickHere = Sixteen(shuffle[0].here, shuffle[1].here);
    const __m256i pickRight = Sixteen(shuffle[0].right, shuffle[1].right);
    const __m256i v = _mm256_shuffle_epi8(Sixteen(row + here0, row + here1), pickHere);
    const __m256i r = _mm256_shuffle_epi8(Sixteen(row + right0, row + right1), pickRight);
    const __m256i b = _mm256_shuffle_epi8(Sixteen(below + here0, below + here1), pickHere);
    const __m256i br = _mm256_shuffle_epi8(Sixteen(below + right0, below + right1), pickRight);
    const __m256i dx = _mm256_sub_epi32(r, v);
    const __m256i dy = _mm256_sub_epi32(b, v);
    const __m256i dxy = _mm256_sub_epi32(_mm256_sub_epi32(_mm256_add_epi32(v, br), r), b);
    __m128i truncated[2];
    for (int half = 0; half < 2; ++half) {
      const __m256d fx = _mm256_loadu_pd(columns.fx.data() + i + 4 * half);
      const __m256d value =
          _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(WideHalf(v, half), _mm256_mul_pd(WideHalf(dx, half), fx)),
                                      _mm256_mul_pd(WideHalf(dy, half), fyv)),
                        _mm256_mul_pd(_mm256_mul_pd(WideHalf(dxy, half), fx), fyv));
      // The low byte of each truncated int, as the plain cast keeps it.
      truncated[half] = _mm_and_si128(_mm256_cvttpd_epi32(value), lowByte);
    }
    const __m128i words = _mm_packus_epi32(truncated[0], truncated[1]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(words, words));
  }
  for (; i < count; ++i) out[i] = Interpolate(row, below, columns.here[i], columns.right[i], columns.fx[i], fy);
}

// Fills `height` destination rows of `width` pixels from the source, each row
// through out(y). Every source row but the one stored last has more of the
// picture stored after it to read into (the shuffles need at least fifteen
// bytes of it); that one is read from a copy with room past its end.
void ResizeRows(const PixelRows& source, int width, int height, VectorLanes lanes,
                const std::function<std::uint8_t*(int)>& out) {
  const int sw = source.width;
  const int sh = source.height;
  const double yScale = static_cast<double>(height) / sh;
  const ValueColumns columns = ColumnsOf(sw, width, source.channels);
  const int rowBytes = source.channels * sw;
  const bool avx2 = lanes == VectorLanes::WhereAvailable && __builtin_cpu_supports("avx2");
  const bool shuffled = avx2 && !columns.shuffles.empty() && rowBytes >= 16;
  // A pixel's three channels at a time take a fourth byte past them.
  const bool threeAtATime = avx2 && !shuffled && source.channels == 3;
  const int lastStored = source.LastStored();
  std::vector<std::uint8_t> lastRow;
  if (shuffled || threeAtATime) {
    lastRow.assign(static_cast<std::size_t>(rowBytes) + 16, 0);
    std::memcpy(lastRow.data(), source.Row(lastStored), static_cast<std::size_t>(rowBytes));
  }
  const auto rowAt = [&](int j) { return !lastRow.empty() && j == lastStored ? lastRow.data() : source.Row(j); };

  for (int y = 0; y < height; ++y) {
    const SourceRows rows = SourceRowsOf(y, yScale, sh);
    const double fy = rows.fy;
    const std::uint8_t* row = rowAt(rows.row);
    const std::uint8_t* below = rowAt(rows.below);
    if (shuffled) {
      InterpolateRowShuffled(columns, row, below, fy, out(y));
    } else if (threeAtATime) {
      InterpolateRowAvx2(columns, row, below, fy, out(y));
    } else {
      InterpolateRow(columns, row, below, fy, out(y));
    }
  }
}

}  // namespace

void ResizeBilinear(const PixelRows& source, Bitmap& destination, VectorLanes lanes) {
  if (source.Empty() || destination.Empty()) return;
  if (source.channels != 3)
    throw std::invalid_argument("ResizeBilinear: rows of " + std::to_string(source.channels) +
                                " bytes a pixel into a 24-bit picture");
  ResizeRows(source, destination.Width(), destination.Height(), lanes,
             [&](int y) { return destination.ScanLine(y); });
}

void ResizeBilinear(const Bitmap& source, Bitmap& destination, VectorLanes lanes) {
  ResizeBilinear(PixelRowsOf(source), destination, lanes);
}

void ResizeBilinear(const GreyLevels& source, GreyLevels& destination, VectorLanes lanes) {
  if (source.Empty() || destination.Empty()) return;
  if (source.levels.size() < static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height))
    throw std::invalid_argument("ResizeBilinear: " + std::to_string(source.levels.size()) + " grey levels for " +
                                std::to_string(source.width) + " x " + std::to_string(source.height) + " pixels");
  destination.levels.resize(static_cast<std::size_t>(destination.width) * destination.height);
  ResizeRows(PixelRowsOf(source), destination.width, destination.height, lanes,
             [&](int y) { return destination.levels.data() + static_cast<std::size_t>(y) * destination.width; });
}

std::vector<bool> ResizeSourceRows(int sourceHeight, int destinationHeight) {
  std::vector<bool> wanted(static_cast<std::size_t>(std::max(sourceHeight, 0)), false);
  if (sourceHeight <= 0 || destinationHeight <= 0) return wanted;
  const double yScale = static_cast<double>(destinationHeight) / sourceHeight;
  for (int y = 0; y < destinationHeight; ++y) {
    const SourceRows rows = SourceRowsOf(y, yScale, sourceHeight);
    wanted[static_cast<std::size_t>(rows.row)] = true;
    wanted[static_cast<std::size_t>(rows.below)] = true;
  }
  return wanted;
}

}  // namespace charcell
