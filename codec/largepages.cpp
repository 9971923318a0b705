// SPDX-License-Identifier: MIT
#include "codec/largepages.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace zentrax::largepages {

void advise([[maybe_unused]] void* data, [[maybe_unused]] std::size_t size) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t LargePage = std::uintptr_t{2} << 20;
    // The start is rounded up and the end down to 2 MiB: 5 MiB starting at address 3 MiB gives the
    // range from 4 to 8 MiB.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + LargePage - 1) & ~(LargePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(LargePage - 1);
    if (end > begin) {
        // Advice only: when the system refuses, the pages are simply small.
        (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
#endif
}

std::u16string text(std::size_t size)
{
    std::u16string text;
    // Reserving first gets the memory without writing the units. The resize then stays within that
    // capacity, so its zero fill first touches pages already advised.
    text.reserve(size);
    advise(text.data(), 2 * size);
    text.resize(size);
    return text;
}

} // namespace zentrax::largepages
