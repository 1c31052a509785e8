// The sums of GradientFeature by eight lanes. The lanes' code is the plain
// code's template, inlined into a function that carries the extension itself,
// so no copy of it that the plain code might call is compiled for AVX2.
// Its eight-float values are passed between functions that are all inlined
// into that one, so the calling convention GCC warns of never applies.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "features/GradientLanes.h"

namespace charcell::kernels {

bool HaveGradientAvx2() { return __builtin_cpu_supports("avx2"); }

__attribute__((target("avx2"))) void SumGradientsAvx2(const GradientSums& sums) { SumGradients<8>(sums); }

}  // namespace charcell::kernels
