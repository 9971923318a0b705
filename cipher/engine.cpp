// SPDX-License-Identifier: MIT
#include "engine.h"

#include "rijndael256.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#if defined(ZENTRAX_ENGINE_X86)
#include <cpuid.h>
#endif

namespace zentrax {
namespace engine {
namespace {

// What the processor says it has, and whether each variant then passed its check against the tables.
struct Processor
{
    bool aesni = false;      // AES-NI, SSSE3, SSE4.1
    bool vaes = false;       // VAES and AVX2, with the registers' upper halves saved by the system
    bool aesniExact = false; // the aesni variant gave the tables' bytes (rijndael256::agreesWithTables)
    bool vaesExact = false;  // the vaes variant did
};

#if defined(ZENTRAX_ENGINE_X86)
Processor readProcessor() noexcept
{
    Processor processor;
    unsigned a = 0;
    unsigned b = 0;
    unsigned c = 0;
    unsigned d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) {
        return processor;
    }
    processor.aesni = (c & bit_AES) != 0 && (c & bit_SSSE3) != 0 && (c & bit_SSE4_1) != 0;
    // 256-bit registers are usable only when the system saves them (XCR0 bits 1 and 2) on a switch.
    if (!processor.aesni || (c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) {
        return processor;
    }
    unsigned xcr0 = 0;
    unsigned xcr0High = 0;
    __asm__ volatile("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
    if ((xcr0 & 0x6) != 0x6 || __get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) {
        return processor;
    }
    processor.vaes = (b & bit_AVX2) != 0 && (c & bit_VAES) != 0;
    return processor;
}

Processor checkedProcessor() noexcept
{
    Processor processor = readProcessor();
    processor.aesniExact = processor.aesni && rijndael256::agreesWithTables(rijndael256::AesNi);
    processor.vaesExact = processor.vaes && rijndael256::agreesWithTables(rijndael256::Vaes);
    return processor;
}
#else
Processor checkedProcessor() noexcept
{
    return {};
}
#endif

const Processor& processor() noexcept
{
    static const Processor features = checkedProcessor();
    return features;
}

Path fastestOffered() noexcept
{
    for (const Path path : {Path::Vaes, Path::AesNi}) {
        if (offered(path)) {
            return path;
        }
    }
    return Path::Table;
}

struct Choice
{
    Path path = Path::Table;
    std::string refusal;
};

Choice chooseAtStart()
{
    const char* asked = std::getenv("ZENTRAX_ENGINE");
    if (asked == nullptr || *asked == '\0') {
        return {fastestOffered(), {}};
    }
    const std::string setting = std::string("ZENTRAX_ENGINE=") + asked + ": ";
    for (const Path path : AllPaths) {
        if (pathName(path) == asked) {
            if (offered(path)) {
                return {path, {}};
            }
            return {fastestOffered(), setting + std::string(missing(path))};
        }
    }
    return {fastestOffered(), setting + "not a path of this engine (table, aesni or vaes)"};
}

const Choice& startChoice()
{
    static const Choice choice = chooseAtStart();
    return choice;
}

std::atomic<Path>& activeSlot() noexcept
{
    static std::atomic<Path> slot{startChoice().path};
    return slot;
}

} // namespace

std::string_view pathName(Path path) noexcept
{
    // Entry i: the name of the path whose value is i.
    constexpr std::array<std::string_view, 3> Names = {"table", "aesni", "vaes"};
    static_assert(static_cast<int>(Path::Table) == 0 && static_cast<int>(Path::AesNi) == 1 &&
                  static_cast<int>(Path::Vaes) == 2);
    return Names[static_cast<std::size_t>(path)];
}

bool offered(Path path) noexcept
{
    return missing(path).empty();
}

bool failedStartCheck(Path path) noexcept
{
    switch (path) {
    case Path::AesNi:
        return processor().aesni && !processor().aesniExact;
    case Path::Vaes:
        return processor().vaes && !processor().vaesExact;
    case Path::Table:
        break;
    }
    return false;
}

std::string_view missing(Path path) noexcept
{
#if !defined(ZENTRAX_ENGINE_X86)
    if (path != Path::Table) {
        return "this build has AES-instruction code for x86-64 processors only";
    }
#endif
    switch (path) {
    case Path::AesNi:
        if (!processor().aesni) {
            return "this processor lacks AES-NI with SSSE3 and SSE4.1";
        }
        return processor().aesniExact ? "" : "this processor's AES-NI gave wrong bytes in the engine's start-up check";
    case Path::Vaes:
        if (!processor().vaes) {
            return "this processor lacks VAES with AVX2";
        }
        return processor().vaesExact ? "" : "this processor's VAES gave wrong bytes in the engine's start-up check";
    case Path::Table:
        break;
    }
    return "";
}

Path activePath() noexcept
{
    return activeSlot().load(std::memory_order_relaxed);
}

bool usePath(Path path) noexcept
{
    if (!offered(path)) {
        return false;
    }
    activeSlot().store(path, std::memory_order_relaxed);
    return true;
}

std::string refusal()
{
    return startChoice().refusal;
}

void exitIfRefused(std::string_view program)
{
    const std::string reason = refusal();
    if (reason.empty()) {
        return;
    }
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), reason.c_str());
    std::exit(2);
}

} // namespace engine

namespace rijndael256 {

const Variant* activeVariant() noexcept
{
#if defined(ZENTRAX_ENGINE_X86)
    switch (engine::activePath()) {
    case engine::Path::AesNi:
        return &AesNi;
    case engine::Path::Vaes:
        return &Vaes;
    case engine::Path::Table:
        break;
    }
#endif
    return nullptr;
}

} // namespace rijndael256
} // namespace zentrax
