#include "imaging/ResizeBilinearKernels.h"

#include <immintrin.h>

#include <cstdint>

// The extensions are named on each function, as in ResizeBilinearAvx2.cpp.
namespace charcell::kernels {

namespace {

// Every lane, through the zero-masked forms: GCC's unmasked ones start from
// an undefined vector, which its -Wmaybe-uninitialized reports.
constexpr __mmask16 kEvery = 0xFFFF;

__attribute__((target("avx512f"))) inline __m512i Widened(const std::uint8_t* sixteen) {
  return _mm512_maskz_cvtepu8_epi32(kEvery, _mm_load_si128(reinterpret_cast<const __m128i*>(sixteen)));
}

__attribute__((target("avx512f"))) inline __m512 Floats(__m512i ints) {
  return _mm512_maskz_cvtepi32_ps(kEvery, ints);
}

}  // namespace

// Sixteen values at a time in single precision (ResizeBilinearKernels.h says
// why the estimate's floor is Interpolate's result wherever it is kept): a
// group's window is one masked load a row, which reads nothing past the
// row, and each neighbour one byte permutation of it into the low byte of
// its lane.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) void InterpolateRowVbmi(const ColumnTable& table,
                                                                                        const std::uint8_t* row,
                                                                                        const std::uint8_t* below,
                                                                                        double fy, std::uint8_t* out) {
  const __m512 fyv = _mm512_set1_ps(static_cast<float>(fy));
  const __m512 nearBelow = _mm512_set1_ps(kSureDistance);
  const __m512 nearAbove = _mm512_set1_ps(1.0f - kSureDistance);
  constexpr __mmask64 kLowBytes = 0x1111111111111111ULL;
  for (const VbmiGroup& group : table.vbmi) {
    const __m512i top = _mm512_maskz_loadu_epi8(group.window, row + group.base);
    const __m512i bottom = _mm512_maskz_loadu_epi8(group.window, below + group.base);
    const __m512i pickHere = Widened(group.here);
    const __m512i pickRight = Widened(group.right);
    const __m512i v = _mm512_maskz_permutexvar_epi8(kLowBytes, pickHere, top);
    const __m512i r = _mm512_maskz_permutexvar_epi8(kLowBytes, pickRight, top);
    const __m512i b = _mm512_maskz_permutexvar_epi8(kLowBytes, pickHere, bottom);
    const __m512i br = _mm512_maskz_permutexvar_epi8(kLowBytes, pickRight, bottom);
    const __m512i dx = _mm512_sub_epi32(r, v);
    const __m512i dy = _mm512_sub_epi32(b, v);
    const __m512i dxy = _mm512_sub_epi32(_mm512_sub_epi32(_mm512_add_epi32(v, br), r), b);
    const __m512i differences = _mm512_or_si512(_mm512_or_si512(dx, dy), dxy);
    const __mmask16 flat = _mm512_testn_epi32_mask(differences, differences);

    const __m512 fx = _mm512_load_ps(group.fx);
    const __m512 fxy = _mm512_mul_ps(fx, fyv);
    __m512 value = _mm512_fmadd_ps(Floats(dx), fx, Floats(v));
    value = _mm512_fmadd_ps(Floats(dy), fyv, value);
    value = _mm512_fmadd_ps(Floats(dxy), fxy, value);
    const __m512 level = _mm512_maskz_roundscale_ps(kEvery, value, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    const __m512 fraction = _mm512_sub_ps(value, level);
    const __mmask16 sure = (_mm512_cmp_ps_mask(fraction, nearBelow, _CMP_GE_OQ) &
                            _mm512_cmp_ps_mask(fraction, nearAbove, _CMP_LE_OQ)) |
                           flat;

    const auto lanes = static_cast<__mmask16>((1u << group.count) - 1);
    const __m128i bytes = _mm512_maskz_cvtepi32_epi8(kEvery, _mm512_maskz_cvttps_epi32(kEvery, level));
    _mm_mask_storeu_epi8(out + group.first, lanes, bytes);
    if ((sure & lanes) != lanes) InterpolateValues(table.columns, row, below, fy, group.first, group.count, out);
  }
}

}  // namespace charcell::kernels
