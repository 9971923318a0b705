// SPDX-License-Identifier: MIT
#include "cipher/processor.h"

#include "cipher/engine.h"

#include <cstdlib>
#include <optional>

#if defined(ZENTRAX_X86_64)
#include <cpuid.h>
#elif defined(ZENTRAX_AARCH64)
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace zentrax::processor {
namespace {

#if defined(ZENTRAX_X86_64)
Features readFeatures() noexcept
{
    Features features;
    unsigned a = 0;
    unsigned b = 0;
    unsigned c = 0;
    unsigned d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) {
        return features;
    }
    features.vectorPermute = (c & bit_SSSE3) != 0;
    features.aesni = (c & bit_AES) != 0 && (c & bit_SSSE3) != 0 && (c & bit_SSE4_1) != 0;
    // 256-bit registers are usable only when the system saves them (XCR0 bits 1 and 2) on a switch.
    if ((c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) {
        return features;
    }
    unsigned xcr0 = 0;
    unsigned xcr0High = 0;
    __asm__ volatile("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
    if ((xcr0 & 0x6) != 0x6 || __get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) {
        return features;
    }
    features.avx2 = (b & bit_AVX2) != 0;
    features.vaes = features.aesni && features.avx2 && (c & bit_VAES) != 0;
    return features;
}
#elif defined(ZENTRAX_AARCH64)
Features readFeatures() noexcept
{
    // The system tells what the processor's identification registers say, and only what it lets programs
    // use; Advanced SIMD is part of every arm64 processor Linux runs on, but is checked all the same.
    const unsigned long capabilities = getauxval(AT_HWCAP);
    Features features;
    features.armce = (capabilities & HWCAP_AES) != 0 && (capabilities & HWCAP_ASIMD) != 0;
    return features;
}
#elif defined(ZENTRAX_WASM_SIMD128)
// The module holds the vector-permute path's SIMD128 code, so a runtime that runs the module at all has
// the instructions (the page tests for them before it starts the module).
Features readFeatures() noexcept
{
    Features features;
    features.vectorPermute = true;
    return features;
}
#else
Features readFeatures() noexcept
{
    return {};
}
#endif

} // namespace

const Features& reported() noexcept
{
    static const Features features = readFeatures();
    return features;
}

const Features& chosen() noexcept
{
    static const Features features = [] {
        const char* asked = std::getenv("ZENTRAX_ENGINE");
        // pathNamed matches whole names, so vaes, an unknown name or an empty setting still gives
        // reported().
        return asked != nullptr && engine::pathNamed(asked) == engine::Path::Table ? Features{} : reported();
    }();
    return features;
}

} // namespace zentrax::processor
