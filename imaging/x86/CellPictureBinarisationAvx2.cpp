#include "imaging/CellPictureBinarisationKernels.h"

#include <immintrin.h>

#include <cstdint>

// Each function carries its extension itself rather than the file being
// compiled for it: an inline function this file shares with the plain code
// (BinariseRow, BinarizePixel) is then never compiled with AVX2 in a copy that
// the linker could pick for every caller.
namespace charcell::kernels {

namespace {

// The grey levels of four pixels from one channel's bytes, widened.
__attribute__((target("avx2"))) inline __m256d Channel(__m128i pixels, int channel) {
  const __m128i pick = _mm_setr_epi8(static_cast<char>(channel), -1, -1, -1, static_cast<char>(channel + 3), -1, -1,
                                     -1, static_cast<char>(channel + 6), -1, -1, -1,
                                     static_cast<char>(channel + 9), -1, -1, -1);
  return _mm256_cvtepi32_pd(_mm_shuffle_epi8(pixels, pick));
}

}  // namespace

// Four pixels at a time, each grey level by the very operations of GreyLevel
// in the same order (no fused multiply-add). A load takes 16 bytes for the
// 12 of four pixels; the last four of a row are done one by one.
__attribute__((target("avx2"))) void BinariseRowAvx2(const std::uint8_t* p, int threshold, std::int32_t* out) {
  const __m128i level = _mm_set1_epi32(threshold);
  const __m128i white = _mm_set1_epi32(255);
  int x = 0;
  for (; x + 5 < CellWidth; x += 4) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * x));
    const __m256d grey =
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(0.299), Channel(pixels, 0)),
                                    _mm256_mul_pd(_mm256_set1_pd(0.587), Channel(pixels, 1))),
                      _mm256_mul_pd(_mm256_set1_pd(0.114), Channel(pixels, 2)));
    const __m128i above = _mm_cmpgt_epi32(_mm256_cvttpd_epi32(grey), level);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_and_si128(above, white));
  }
  BinariseRow(p, threshold, out, x);
}

}  // namespace charcell::kernels
