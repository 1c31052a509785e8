#include "imaging/ProcessorExtensions.h"

namespace charcell::kernels {

bool HaveAvx() { return __builtin_cpu_supports("avx"); }

bool HaveAvx2() { return __builtin_cpu_supports("avx2"); }

bool HaveAvx512Vbmi() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
}

}  // namespace charcell::kernels
