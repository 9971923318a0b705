// SPDX-License-Identifier: MIT
// Inputs and rate counters shared by the benchmark programs. Every input is made the same way on
// every run, so figures from two runs compare the same work.
#pragma once

#include "cipher/bytearray.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace zentrax::bench {

inline constexpr std::size_t KiB = 1024;
inline constexpr std::size_t MiB = 1024 * KiB;

// size bytes from a fixed pseudo-random sequence chosen by seed.
[[nodiscard]] ByteArray patternBytes(std::size_t size, std::uint32_t seed);

// A text of units UTF-16 code units (its byte image is 2 * units bytes): a sentence of Latin, Greek,
// Cyrillic and CJK letters, digits and punctuation repeated and cut to length, no surrogates.
[[nodiscard]] std::u16string sampleText(std::size_t units);

// The 32 password bytes the engine benchmarks key with, and the codec's 16-character password
// (whose byte image is exactly the 32 key bytes).
[[nodiscard]] const ByteArray& enginePassword();
[[nodiscard]] const std::u16string& codecPassword();

// A rate counter for a finished benchmark loop that handled perIteration units each time round.
// Decimal, unlike SetBytesProcessed: 100M/s means 100 * 10^6 a second, the unit the targets use.
[[nodiscard]] benchmark::Counter rateOf(const benchmark::State& state, std::size_t perIteration);

// Human-readable size for benchmark names: 1KiB, 64KiB, 1MiB, 16MiB.
[[nodiscard]] std::string sizeName(std::size_t bytes);

// Runs the registered benchmarks with Google Benchmark's command line; returns main's exit status.
[[nodiscard]] int runBenchmarks(int argc, char** argv);

} // namespace zentrax::bench
