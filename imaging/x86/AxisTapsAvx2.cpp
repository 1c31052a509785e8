// The vertical pass of the resampling by taps in four double lanes: the plain
// code's template, inlined into a function that carries the extension itself.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "imaging/AxisTapsLanes.h"

namespace charcell::kernels {

bool HaveWeightedLinesAvx2() { return __builtin_cpu_supports("avx2"); }

__attribute__((target("avx2"))) void SumWeightedLinesAvx2(const WeightedLines& at) { SumWeightedLines<4>(at); }

}  // namespace charcell::kernels
