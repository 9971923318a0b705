// SPDX-License-Identifier: MIT
// The loops under the hexadecimal codec: bytes to capital digits and digits back to bytes, for digits
// held as UTF-16 code units (the codec's texts) or as ASCII bytes (zentrax-cli's streams). A portable
// set runs everywhere; sets on vector instructions run where the processor has them, chosen once at run
// time. Every set gives the same results as the portable one. hextext.h is the interface for callers;
// this header is for it and for the tests, which run every set the processor offers.
#pragma once

#include "cipher/bytearray.h"

#include <cstddef>
#include <span>

namespace zentrax::hexkernels {

struct Kernels
{
    const char* name;
    // Write the two capital digits of each of the count bytes at in, high four bits first, to out.
    void (*toUtf16)(const Byte* in, std::size_t count, char16_t* out) noexcept;
    void (*toAscii)(const Byte* in, std::size_t count, char* out) noexcept;
    // Read pairs digit pairs (either case) from in into bytes at out and return how many were read
    // before the first pair that is not two hexadecimal digits (pairs when all are). out receives the
    // bytes of the pairs read and may receive some beyond them.
    std::size_t (*fromUtf16)(const char16_t* in, std::size_t pairs, Byte* out) noexcept;
    std::size_t (*fromAscii)(const char* in, std::size_t pairs, Byte* out) noexcept;
};

// The portable set, then every vector set this processor runs, fastest last; the portable set alone when
// ZENTRAX_ENGINE=table asks for a run as on a processor without vector instructions (processor.h).
[[nodiscard]] std::span<const Kernels> available() noexcept;

// The set the codec uses: the last of available(), chosen on the first call.
[[nodiscard]] const Kernels& chosen() noexcept;

} // namespace zentrax::hexkernels
