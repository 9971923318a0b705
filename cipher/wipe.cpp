// SPDX-License-Identifier: MIT
#include "wipe.h"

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

} // namespace zentrax
