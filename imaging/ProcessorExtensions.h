#pragma once

namespace charcell::kernels {

#ifdef CHARCELL_X86_KERNELS
// Whether this processor has the extension that kernels of x86/ take.
bool HaveAvx();
bool HaveAvx2();
#endif

}  // namespace charcell::kernels
