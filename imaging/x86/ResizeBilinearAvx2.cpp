#include "imaging/ResizeBilinearKernels.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// Each function carries its extension itself rather than the file being
// compiled for it: an inline function this file shares with the plain code
// (Interpolate, the standard library's) is then never compiled with AVX2 in a
// copy that the linker could pick for every caller.
namespace charcell::kernels {

namespace {

// The four bytes from p, each widened to an int.
__attribute__((target("avx2"))) inline __m128i FourBytes(const std::uint8_t* p) {
  std::int32_t word;
  std::memcpy(&word, p, sizeof word);
  return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(word));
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

}  // namespace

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

}  // namespace charcell::kernels
