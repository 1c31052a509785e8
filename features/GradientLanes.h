#pragma once

#include "features/GradientFeature.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <type_traits>

// The two loops that take nearly all of GradientFeature's time, written once
// for any number of float lanes: the plain lanes (GradientFeature.cpp) take
// four, the baseline's vector registers, and x86/GradientFeatureAvx2.cpp
// eight. Every operation is the same operation on each lane, in the same
// order, and each pixel's sums take their terms in the same order whatever
// the lanes, so every lane count gives the same values, bit for bit.
namespace charcell::kernels {

inline constexpr int kGradientLaneBlock = 8;  // the padded width is a multiple of this, for every lane count

// What the loops read and where they write.
struct GradientSums {
  const float* padded;  // the plane, a border of paper round it, rows `stride` apart, from its (-1, -1)
  int stride;
  int lanesWide;  // the width rounded up to kGradientLaneBlock; the columns past the width are paper
  int width, height;
  // Grid row r reaches the pixel rows first[r] to last[r], weighing row y by downWeights[r * height + y];
  // grid column c weighs column x by acrossWeights[x * kGradientGrid + c].
  const int* first;
  const int* last;
  const float* downWeights;
  const float* acrossWeights;
  float* rows;  // [direction][grid row][lanesWide], zero on entry: each direction summed down the grid's rows
  float* values;  // kGradientLength: the samples, before their square roots
};

// (A vector size that hangs on a template parameter is not one GCC keeps.)
using FourFloats = float __attribute__((vector_size(4 * sizeof(float))));
using EightFloats = float __attribute__((vector_size(8 * sizeof(float))));

template <int Lanes>
struct FloatLanes {
  static_assert(Lanes == 4 || Lanes == 8);
  using Floats = std::conditional_t<Lanes == 4, FourFloats, EightFloats>;
  [[gnu::always_inline]] static Floats Load(const float* p) {
    Floats v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  [[gnu::always_inline]] static void Store(float* p, Floats v) { std::memcpy(p, &v, sizeof v); }
  [[gnu::always_inline]] static Floats Max(Floats a, Floats b) { return a > b ? a : b; }
  [[gnu::always_inline]] static Floats Min(Floats a, Floats b) { return a < b ? a : b; }
  // Whether every lane of values that are never negative is +0, by their bits.
  [[gnu::always_inline]] static bool Paper(Floats v) {
    std::array<std::uint64_t, Lanes / 2> bits;
    std::memcpy(bits.data(), &v, sizeof v);
    std::uint64_t any = 0;
    for (const std::uint64_t b : bits) any |= b;
    return any == 0;
  }
};

template <int Lanes>
[[gnu::always_inline]] inline void SumGradients(const GradientSums& s) {
  using L = FloatLanes<Lanes>;
  using Floats = typename L::Floats;
  constexpr int kGrid = static_cast<int>(kGradientGrid);
  static_assert(kGradientLaneBlock % Lanes == 0 && kGrid % Lanes == 0);
  // Copied out of s: the stores through rows could otherwise be taken to change them.
  float* const rows = s.rows;
  const int lanesWide = s.lanesWide, height = s.height, width = s.width, stride = s.stride;
  const auto rowOf = [&](int direction, int r) { return rows + (direction * kGrid + r) * lanesWide; };
  const Floats zero{}, two = zero + 2.0F, sqrt2 = zero + std::numbers::sqrt2_v<float>;
  for (int y = 0; y < height; ++y) {
    // The grid rows this pixel row reaches, with their weights.
    std::array<int, kGradientGrid> reached{};
    std::array<Floats, kGradientGrid> weight{};
    int count = 0;
    for (int r = 0; r < kGrid; ++r)
      if (y >= s.first[r] && y <= s.last[r]) {
        reached[static_cast<std::size_t>(count)] = r;
        weight[static_cast<std::size_t>(count++)] = zero + s.downWeights[r * height + y];
      }
    if (count == 0) continue;
    const float* above = s.padded + static_cast<std::ptrdiff_t>(y) * stride + 1;
    const float* here = above + stride;
    const float* below = here + stride;
    for (int x = 0; x < lanesWide; x += Lanes) {
      const Floats aboveLeft = L::Load(above + x - 1), aboveRight = L::Load(above + x + 1);
      const Floats belowLeft = L::Load(below + x - 1), belowRight = L::Load(below + x + 1);
      const Floats right = (aboveRight + two * L::Load(here + x + 1)) + belowRight;
      const Floats left = (aboveLeft + two * L::Load(here + x - 1)) + belowLeft;
      const Floats lower = (belowLeft + two * L::Load(below + x)) + belowRight;
      const Floats upper = (aboveLeft + two * L::Load(above + x)) + aboveRight;
      const Floats dx = right - left;  // to the right
      const Floats up = upper - lower;  // upward
      // Each gradient splits by the parallelogram rule: the axis direction
      // nearest it takes |major| - |minor|, the diagonal beside it
      // sqrt(2) |minor|. Each direction's share of the gradient's positive
      // components gives that without asking which directions they are.
      const Floats toUp = L::Max(up, zero), toDown = L::Max(-up, zero);
      const Floats toRight = L::Max(dx, zero), toLeft = L::Max(-dx, zero);
      const Floats ax = toRight + toLeft, ay = toUp + toDown;
      if (L::Paper(ax + ay)) continue;  // adds nothing: most of a square's margins
      const std::array<Floats, kGradientDirections> parts{
          L::Max(toUp - ax, zero),         sqrt2 * L::Min(toUp, toRight),  L::Max(toRight - ay, zero),
          sqrt2 * L::Min(toDown, toRight), L::Max(toDown - ax, zero),      sqrt2 * L::Min(toDown, toLeft),
          L::Max(toLeft - ay, zero),       sqrt2 * L::Min(toUp, toLeft)};
      for (int i = 0; i < count; ++i)
        for (int d = 0; d < static_cast<int>(kGradientDirections); ++d) {
          float* sum = rowOf(d, reached[static_cast<std::size_t>(i)]) + x;
          L::Store(sum, L::Load(sum) + weight[static_cast<std::size_t>(i)] * parts[static_cast<std::size_t>(d)]);
        }
    }
  }
  // Across, the grid's columns are lanes: each pixel's weights for a group
  // of columns side by side, the pixels in order.
  constexpr int kGroups = kGrid / Lanes;
  for (int d = 0; d < static_cast<int>(kGradientDirections); ++d)
    for (int r = 0; r < kGrid; ++r) {
      const float* row = rowOf(d, r);
      for (int g = 0; g < kGroups; ++g) {
        Floats sum = zero;
        for (int x = 0; x < width; ++x) sum += row[x] * L::Load(s.acrossWeights + x * kGrid + g * Lanes);
        L::Store(s.values + (d * kGrid + r) * kGrid + g * Lanes, sum);
      }
    }
}

// The sums by four lanes, on every processor.
void SumGradientsPlain(const GradientSums& sums);

#ifdef CHARCELL_X86_KERNELS
// By eight AVX2 lanes (x86/GradientFeatureAvx2.cpp), where the processor has them.
bool HaveGradientAvx2();
void SumGradientsAvx2(const GradientSums& sums);
#endif

}  // namespace charcell::kernels
