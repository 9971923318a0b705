// SPDX-License-Identifier: MIT
#include "bench/benchsupport.h"

#include "cipher/engine.h"

#include <string_view>

namespace zentrax::bench {

// Builds repeatable inputs for the benchmark programs, turns finished loops into rates and runs
// whatever benchmarks were registered. Bytes and text depend only on their arguments, while the
// two passwords are built once, on first use, and handed out by reference. A program registers its
// cases before calling runBenchmarks, which parses the command line and then runs them.
ByteArray patternBytes(std::size_t size, std::uint32_t seed)
{
    ByteArray bytes = ByteArray::zeroed(size);
    std::uint32_t x = seed;
    for (Byte& b : bytes.bytes()) {
        x = x * 1664525U + 1013904223U; // a linear congruential step; the top byte is the best mixed
        b = static_cast<Byte>(x >> 24);
    }
    return bytes;
}

std::u16string sampleText(std::size_t units)
{
    constexpr std::u16string_view Sentence = u"Grüße aus Köln, Ζεύς και Ήρα, Привет, 東京と大阪 - 0123456789; ";
    std::u16string text;
    text.reserve(units);
    while (text.size() < units) {
        // substr stops at the sentence's end, so whole sentences are added until the last pass
        // cuts one short.
        text.append(Sentence.substr(0, units - text.size()));
    }
    return text;
}

const ByteArray& enginePassword()
{
    static const ByteArray password = patternBytes(32, 0x5EED);
    return password;
}

const std::u16string& codecPassword()
{
    static const std::u16string password = u"Correct horse 42";
    return password;
}

benchmark::Counter rateOf(const benchmark::State& state, std::size_t perIteration)
{
    return benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(perIteration),
                              benchmark::Counter::kIsRate, benchmark::Counter::kIs1000);
}

std::string sizeName(std::size_t bytes)
{
    // Exact multiples alone get a larger unit: 65536 gives 64KiB, but 1536 gives 1536B.
    if (bytes >= MiB && bytes % MiB == 0) {
        return std::to_string(bytes / MiB) + "MiB";
    }
    if (bytes >= KiB && bytes % KiB == 0) {
        return std::to_string(bytes / KiB) + "KiB";
    }
    return std::to_string(bytes) + "B";
}

int runBenchmarks(int argc, char** argv)
{
    engine::exitIfRefused(argc > 0 ? argv[0] : "benchmark");
    benchmark::Initialize(&argc, argv);
    // Initialize has taken the flags it knows out of argv, so anything left is unknown.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace zentrax::bench
