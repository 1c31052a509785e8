#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

// The vertical pass of ResampleByTaps, written once for any width of double
// lanes: the plain lanes (AxisTaps.cpp) take pairs, the baseline's vector
// registers, and x86/AxisTapsAvx2.cpp fours. Each pixel's sum takes the same
// products in the same order, with no fused multiply-add, whatever the lanes,
// so every lane width gives the same values, bit for bit.
namespace charcell::kernels {

// What one line of the pass reads and writes: sums[x] = the sum over the
// taps, in their order, of weights[k] * lines[k][x], for x in [0, count).
struct WeightedLines {
  const double* weights;
  const float* const* lines;
  std::size_t taps;
  double* sums;
  int count;
};

// (A vector size that hangs on a template parameter is not one GCC keeps.)
using TwoDoubles = double __attribute__((vector_size(2 * sizeof(double))));
using FourDoubles = double __attribute__((vector_size(4 * sizeof(double))));

template <int Lanes>
[[gnu::always_inline]] inline void SumWeightedLines(const WeightedLines& at) {
  static_assert(Lanes == 2 || Lanes == 4);
  using Doubles = std::conditional_t<Lanes == 2, TwoDoubles, FourDoubles>;
  // Four vectors at a step, held in registers across the taps.
  constexpr int kStep = 4 * Lanes;
  const auto load = [](const float* from) {
    Doubles wide;
    for (int i = 0; i < Lanes; ++i) wide[i] = from[i];
    return wide;
  };
  int x = 0;
  for (; x + kStep <= at.count; x += kStep) {
    Doubles s0{}, s1{}, s2{}, s3{};
    for (std::size_t k = 0; k < at.taps; ++k) {
      const float* line = at.lines[k] + x;
      const double w = at.weights[k];
      s0 += w * load(line);
      s1 += w * load(line + Lanes);
      s2 += w * load(line + 2 * Lanes);
      s3 += w * load(line + 3 * Lanes);
    }
    std::memcpy(at.sums + x, &s0, sizeof s0);
    std::memcpy(at.sums + x + Lanes, &s1, sizeof s1);
    std::memcpy(at.sums + x + 2 * Lanes, &s2, sizeof s2);
    std::memcpy(at.sums + x + 3 * Lanes, &s3, sizeof s3);
  }
  for (; x < at.count; ++x) {
    double s = 0;
    for (std::size_t k = 0; k < at.taps; ++k) s += at.weights[k] * at.lines[k][x];
    at.sums[x] = s;
  }
}

void SumWeightedLinesPlain(const WeightedLines& at);
#ifdef CHARCELL_X86_KERNELS
bool HaveWeightedLinesAvx2();
void SumWeightedLinesAvx2(const WeightedLines& at);
#endif

}  // namespace charcell::kernels
