#include "imaging/ProcessorExtensions.h"

namespace charcell::kernels {

bool HaveAvx() { return __builtin_cpu_supports("avx"); }

bool HaveAvx2() { return __builtin_cpu_supports("avx2"); }

}  // namespace charcell::kernels
