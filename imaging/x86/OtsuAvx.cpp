#include "imaging/OtsuKernels.h"

#include <cstdint>

// The function carries its extension itself rather than the file being
// compiled for it: the standard library's inline functions it calls are then
// never compiled with AVX in a copy that the linker could pick for the plain
// lanes too.
namespace charcell::kernels {

// The four lanes in one AVX register each rather than in two SSE2 registers
// each as the plain lanes of every x86-64 processor; the same operations
// either way.
__attribute__((target("avx"))) void SplitVariancesAvx(const Levels& levels, const std::int64_t* splits,
                                                      float* lowerVariances, float* upperVariances) {
  SplitVariancesOf(levels, splits, lowerVariances, upperVariances);
}

}  // namespace charcell::kernels
