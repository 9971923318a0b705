// SPDX-License-Identifier: MIT
#include "cipher/wipe.h"

#include <cstring>

namespace zentrax {

void secureWipe(void* data, std::size_t size) noexcept
{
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
    __asm__ volatile("pxor %%xmm0, %%xmm0\n\tpxor %%xmm1, %%xmm1\n\tpxor %%xmm2, %%xmm2\n\tpxor %%xmm3, %%xmm3\n\t"
                     "pxor %%xmm4, %%xmm4\n\tpxor %%xmm5, %%xmm5\n\tpxor %%xmm6, %%xmm6\n\tpxor %%xmm7, %%xmm7\n\t"
                     "pxor %%xmm8, %%xmm8\n\tpxor %%xmm9, %%xmm9\n\tpxor %%xmm10, %%xmm10\n\tpxor %%xmm11, %%xmm11\n\t"
                     "pxor %%xmm12, %%xmm12\n\tpxor %%xmm13, %%xmm13\n\tpxor %%xmm14, %%xmm14\n\tpxor %%xmm15, %%xmm15"
                     :
                     :
                     : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11",
                       "xmm12", "xmm13", "xmm14", "xmm15");
#endif
}

} // namespace zentrax
