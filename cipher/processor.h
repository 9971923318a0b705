// SPDX-License-Identifier: MIT
// The one reader of what this processor offers the program's vector code: the engine's AES-instruction
// paths and the codec's digit loops both choose by it. On a build without code for the processor's vector
// instructions (x86-64, arm64) every feature reads as absent.
#pragma once

namespace zentrax::processor {

struct Features
{
    bool vectorPermute = false; // byte shuffles by a vector of indices: SSSE3, or WebAssembly's SIMD128
    bool aesni = false;         // AES-NI with SSSE3 and SSE4.1
    bool avx2 = false;          // AVX2, with the system saving the 256-bit registers on a switch
    bool vaes = false;          // VAES, with AVX2 as above
    bool armce = false;         // the ARMv8 Crypto Extensions' AES instructions (arm64)
};

// What the processor reports (cpuid on x86-64, the system's hardware capabilities on arm64) and its
// system supports, read once on the first call.
[[nodiscard]] const Features& reported() noexcept;

// The features the program's own choices go by: reported(), or none at all when ZENTRAX_ENGINE=table,
// which runs the whole program as it runs on a processor without vector instructions (the engine on its
// tables, the digit loops on their portable set). Code that compares every implementation the processor
// can run, such as the engine's paths in the tests, asks reported() instead.
[[nodiscard]] const Features& chosen() noexcept;

} // namespace zentrax::processor
