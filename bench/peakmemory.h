// SPDX-License-Identifier: MIT
// Peak resident memory of one call. Each measurement runs in a fresh copy of the benchmark program,
// so pages that earlier benchmarks freed but the allocator kept cannot hide what the call needs.
// Linux only: it reads /proc/self/status and resets the peak through /proc/self/clear_refs.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace zentrax::bench {

// Brackets the call a child measures. start() hands the allocator's free pages back to the system,
// so the call cannot run in memory that building its inputs left resident, then resets the process's
// peak resident size (VmHWM) to the current resident size (VmRSS) and records both; stop() records
// the peak reached since. Both throw std::runtime_error when /proc cannot be read or the peak cannot
// be reset.
class PeakProbe
{
public:
    void start();
    void stop();

    [[nodiscard]] std::int64_t baselineBytes() const noexcept { return m_baseline; }
    [[nodiscard]] std::int64_t peakBytes() const noexcept { return m_peak; }
    // The process's peak over its whole life, start-up and inputs included.
    [[nodiscard]] std::int64_t lifetimePeakBytes() const noexcept { return m_lifetimePeak; }

private:
    std::int64_t m_baseline = 0;
    std::int64_t m_peak = 0;
    std::int64_t m_lifetimePeak = 0;
};

// A case builds its inputs for size, then calls probe.start(), makes the call, keeps its result alive
// until probe.stop(), and returns.
using PeakCase = std::function<void(std::size_t size, PeakProbe& probe)>;

struct PeakMemory
{
    std::int64_t increaseBytes = 0;    // peak resident size during the call minus the size just before it
    std::int64_t processPeakBytes = 0; // the child's whole-life peak, start-up and inputs included
};

// Runs this program again as "PROGRAM --peak-memory CASE SIZE", waits for it and returns what it measured.
// Throws std::runtime_error when the child cannot be started, fails or reports nothing.
[[nodiscard]] PeakMemory measureInChild(const std::string& caseName, std::size_t size);

// Call first in main(). When the command line is a child's, runs the named case of cases, writes the
// figures for the parent to standard output and returns the exit status; otherwise returns nothing.
[[nodiscard]] std::optional<int> runPeakChild(int argc, char** argv, const std::map<std::string, PeakCase>& cases);

// The body of a peak-memory benchmark: measures caseName at size in a child once per repetition and
// reports peak_increase (resident bytes the call added at its peak), perUnitCounter (that over size)
// and process_peak (the child's whole-life peak, for reference). A failed child skips the benchmark
// with its message.
void peakMemoryBenchmark(benchmark::State& state, const std::string& caseName, std::size_t size,
                         const std::string& perUnitCounter);

} // namespace zentrax::bench
