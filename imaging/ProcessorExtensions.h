#pragma once

namespace charcell::kernels {

#ifdef CHARCELL_X86_KERNELS
// Whether this processor has the extension that kernels of x86/ take.
bool HaveAvx();
bool HaveAvx2();
// AVX-512 with byte and word lanes, 128- and 256-bit forms and VBMI's byte
// permutations, all of which the VBMI kernels use.
bool HaveAvx512Vbmi();
#endif

}  // namespace charcell::kernels
