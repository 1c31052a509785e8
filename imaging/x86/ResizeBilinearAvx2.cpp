#include "imaging/ResizeBilinearKernels.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

// Each function carries its extension itself rather than the file being
// compiled for it: an inline function this file shares with the plain code
// (the standard library's) is then never compiled with AVX2 in a copy that
// the linker could pick for every caller.
namespace charcell::kernels {

namespace {

// Sixteen bytes from each of two places, side by side.
__attribute__((target("avx2"))) inline __m256i Sixteen(const std::uint8_t* first, const std::uint8_t* second) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(second)), 1);
}

}  // namespace

// Eight values at a time in single precision, each group's four neighbours
// by one shuffle of its two windows a row (ResizeBilinearKernels.h says why
// the estimate's floor is Interpolate's result wherever it is kept). Every
// window ends within its row.
__attribute__((target("avx2"))) void InterpolateRowAvx2(const ColumnTable& table, const std::uint8_t* row,
                                                        const std::uint8_t* below, double fy, std::uint8_t* out) {
  const int total = static_cast<int>(table.columns.here.size());
  const __m256 fyv = _mm256_set1_ps(static_cast<float>(fy));
  const __m256 nearBelow = _mm256_set1_ps(kSureDistance);
  const __m256 nearAbove = _mm256_set1_ps(1.0f - kSureDistance);
  const __m256i zero = _mm256_setzero_si256();
  for (const Avx2Group& group : table.avx2) {
    const __m256i top = Sixteen(row + group.base[0], row + group.base[1]);
    const __m256i bottom = Sixteen(below + group.base[0], below + group.base[1]);
    const __m256i pickHere = _mm256_load_si256(reinterpret_cast<const __m256i*>(group.here));
    const __m256i pickRight = _mm256_load_si256(reinterpret_cast<const __m256i*>(group.right));
    const __m256i v = _mm256_shuffle_epi8(top, pickHere);
    const __m256i r = _mm256_shuffle_epi8(top, pickRight);
    const __m256i b = _mm256_shuffle_epi8(bottom, pickHere);
    const __m256i br = _mm256_shuffle_epi8(bottom, pickRight);
    const __m256i dx = _mm256_sub_epi32(r, v);
    const __m256i dy = _mm256_sub_epi32(b, v);
    const __m256i dxy = _mm256_sub_epi32(_mm256_sub_epi32(_mm256_add_epi32(v, br), r), b);
    const __m256i flat = _mm256_cmpeq_epi32(_mm256_or_si256(_mm256_or_si256(dx, dy), dxy), zero);

    const __m256 fx = _mm256_load_ps(group.fx);
    const __m256 fxy = _mm256_mul_ps(fx, fyv);
    __m256 value = _mm256_add_ps(_mm256_cvtepi32_ps(v), _mm256_mul_ps(_mm256_cvtepi32_ps(dx), fx));
    value = _mm256_add_ps(value, _mm256_mul_ps(_mm256_cvtepi32_ps(dy), fyv));
    value = _mm256_add_ps(value, _mm256_mul_ps(_mm256_cvtepi32_ps(dxy), fxy));
    const __m256 level = _mm256_floor_ps(value);
    const __m256 fraction = _mm256_sub_ps(value, level);
    const __m256 sure = _mm256_or_ps(_mm256_and_ps(_mm256_cmp_ps(fraction, nearBelow, _CMP_GE_OQ),
                                                   _mm256_cmp_ps(fraction, nearAbove, _CMP_LE_OQ)),
                                     _mm256_castsi256_ps(flat));

    // The values in turn in the low lanes, then as bytes.
    const __m256i levels = _mm256_permutevar8x32_epi32(
        _mm256_cvttps_epi32(level), _mm256_load_si256(reinterpret_cast<const __m256i*>(group.order)));
    const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(levels), _mm256_extracti128_si256(levels, 1));
    const __m128i bytes = _mm_packus_epi16(words, words);
    // Bytes stored past the group's values are those of later groups, stored after it.
    if (group.first + 8 <= total) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + group.first), bytes);
    } else {
      std::uint8_t last[16];
      _mm_storeu_si128(reinterpret_cast<__m128i*>(last), bytes);
      std::memcpy(out + group.first, last, static_cast<std::size_t>(group.count));
    }
    if (_mm256_movemask_ps(sure) != 0xFF)
      InterpolateValues(table.columns, row, below, fy, group.first, group.count, out);
  }
}

}  // namespace charcell::kernels
