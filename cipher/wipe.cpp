// SPDX-License-Identifier: MIT
#include "cipher/wipe.h"

#include <cstring>

namespace zentrax {

// Both functions here overwrite secrets with zeros, one in memory and one in registers, and use
// inline assembly to keep the compiler from dropping that work. size counts bytes, so wipeText
// multiplies by the character size: 10 two-byte characters arrive as 20.
void secureWipe(void* data, std::size_t size) noexcept
{
    // An empty secret gets here with size 0, for instance from wipeLeftBehind when taken is empty,
    // and memset must not be given a null pointer even for zero bytes.
    if (data == nullptr || size == 0) {
        return;
    }
    std::memset(data, 0, size);
    // The empty assembly statement claims to read the memory, so the memset is not a dead store.
    __asm__ __volatile__("" : : "r"(data) : "memory");
}

void clearVectorRegisters() noexcept
{
#if defined(ZENTRAX_X86_64)
    // A register xored with itself is zero whatever it held. The clobber list must name each
    // register zeroed, or the compiler could keep a live value in one across this statement.
    __asm__ volatile("pxor %%xmm0, %%xmm0\n\tpxor %%xmm1, %%xmm1\n\tpxor %%xmm2, %%xmm2\n\tpxor %%xmm3, %%xmm3\n\t"
                     "pxor %%xmm4, %%xmm4\n\tpxor %%xmm5, %%xmm5\n\tpxor %%xmm6, %%xmm6\n\tpxor %%xmm7, %%xmm7\n\t"
                     "pxor %%xmm8, %%xmm8\n\tpxor %%xmm9, %%xmm9\n\tpxor %%xmm10, %%xmm10\n\tpxor %%xmm11, %%xmm11\n\t"
                     "pxor %%xmm12, %%xmm12\n\tpxor %%xmm13, %%xmm13\n\tpxor %%xmm14, %%xmm14\n\tpxor %%xmm15, %%xmm15"
                     :
                     :
                     : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11",
                       "xmm12", "xmm13", "xmm14", "xmm15");
#elif defined(ZENTRAX_AARCH64)
    // Naming v8 to v15 as clobbered makes the compiler save and restore their low halves around
    // the body; without that, the caller's values would be lost.
    __asm__ volatile("movi v0.16b, #0\n\tmovi v1.16b, #0\n\tmovi v2.16b, #0\n\tmovi v3.16b, #0\n\t"
                     "movi v4.16b, #0\n\tmovi v5.16b, #0\n\tmovi v6.16b, #0\n\tmovi v7.16b, #0\n\t"
                     "movi v8.16b, #0\n\tmovi v9.16b, #0\n\tmovi v10.16b, #0\n\tmovi v11.16b, #0\n\t"
                     "movi v12.16b, #0\n\tmovi v13.16b, #0\n\tmovi v14.16b, #0\n\tmovi v15.16b, #0\n\t"
                     "movi v16.16b, #0\n\tmovi v17.16b, #0\n\tmovi v18.16b, #0\n\tmovi v19.16b, #0\n\t"
                     "movi v20.16b, #0\n\tmovi v21.16b, #0\n\tmovi v22.16b, #0\n\tmovi v23.16b, #0\n\t"
                     "movi v24.16b, #0\n\tmovi v25.16b, #0\n\tmovi v26.16b, #0\n\tmovi v27.16b, #0\n\t"
                     "movi v28.16b, #0\n\tmovi v29.16b, #0\n\tmovi v30.16b, #0\n\tmovi v31.16b, #0"
                     :
                     :
                     : "v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8", "v9", "v10", "v11", "v12", "v13", "v14",
                       "v15", "v16", "v17", "v18", "v19", "v20", "v21", "v22", "v23", "v24", "v25", "v26", "v27", "v28",
                       "v29", "v30", "v31");
#endif
}

} // namespace zentrax
