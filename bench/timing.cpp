// SPDX-License-Identifier: MIT
// Does the time of an engine call depend on a secret? For each engine path and each measure below, the
// fixed-against-random test: every timing is of one call whose secret input is either always the same
// (the fixed class, all zero bytes) or fresh random bytes (the random class), the class drawn at random
// before each call, so that whatever else the machine does falls on both classes alike. Welch's t of the
// two classes' timings then says whether they differ: |t| well above 5 shows a dependence (a leak);
// |t| below 5 over 10^6 timings shows none this test can see. Not a test of the suite: the answer needs
// a core to itself and about a minute, and a busy machine moves it. Run it pinned to one core:
//
//   taskset -c 13 build-bench/bin/zentrax_timing [--timings N] [--path table|vperm|aesni|vaes] [--measure NAME]
//
// Measures: encryptdata-key and encryptdata-plaintext (EncryptData on a 28-byte message, one block once
// framed, under a random 32-byte password or on a random message), gkey-key (gkey(8, 8, key) alone, the
// tables built before) and encrypt-block (Encrypt on one random 32-byte block, keyed before; a lone block
// runs on aesni where the processor has it, so on the vaes path this times aesni's rounds).
// Output: a line a path and measure with the timings of each class, their mean in ticks, and |t| of all
// timings and of those at or below the 90th percentile of both classes together (cutting the long tail
// that interruptions leave, as dudect does).
#include "cipher/aes.h"
#include "cipher/bytearray.h"
#include "cipher/engine.h"

#if defined(ZENTRAX_X86_64)
#include <x86intrin.h>
#endif
#include <sched.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace zentrax::bench {
namespace {

// The processor's time-stamp counter between fences, so the call is neither started early nor finished
// late around the reads; elsewhere the steady clock in nanoseconds.
inline std::uint64_t ticks() noexcept
{
#if defined(ZENTRAX_X86_64)
    _mm_lfence();
    const std::uint64_t now = __rdtsc();
    _mm_lfence();
    return now;
#else
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

// Running mean and variance (Welford).
struct Moments
{
    double count = 0;
    double mean = 0;
    double squares = 0; // sum of squared differences from the mean

    void add(double x) noexcept
    {
        count += 1;
        const double delta = x - mean;
        mean += delta / count;
        squares += delta * (x - mean);
    }
    [[nodiscard]] double variance() const noexcept { return count > 1 ? squares / (count - 1) : 0; }
};

// Welch's t of two samples; 0 when either is too small to have a variance.
double welchT(const Moments& a, const Moments& b) noexcept
{
    const double spread = std::sqrt(a.variance() / a.count + b.variance() / b.count);
    return a.count > 1 && b.count > 1 && spread > 0 ? (a.mean - b.mean) / spread : 0;
}

// One measure: call(secret) is the call timed, on secretSize bytes that are all zero in the fixed class
// and random in the other.
struct Measure
{
    std::string_view name;
    std::size_t secretSize;
    std::function<void(const ByteArray& secret)> call;
};

struct Timing
{
    std::uint64_t ticks;
    bool random;
};

// Secrets are drawn a batch at a time, outside the timings.
constexpr std::size_t Batch = 4096;

std::vector<Timing> run(const Measure& measure, std::size_t count, std::mt19937_64& random)
{
    // Both classes' secrets come from the same array, so neither sits in a warmer cache than the other.
    std::vector<ByteArray> secrets(Batch, ByteArray::zeroed(measure.secretSize));
    std::array<bool, Batch> classes{};
    std::vector<Timing> timings;
    timings.reserve(count);
    // The first batch warms the caches and the branch predictors and is not kept.
    for (std::size_t done = 0; done < count + Batch;) {
        for (std::size_t i = 0; i < Batch; ++i) {
            classes[i] = (random() & 1) != 0;
            for (Byte& b : secrets[i].bytes()) {
                b = classes[i] ? static_cast<Byte>(random()) : Byte{0};
            }
        }
        for (std::size_t i = 0; i < Batch && done < count + Batch; ++i, ++done) {
            const std::uint64_t start = ticks();
            measure.call(secrets[i]);
            const std::uint64_t end = ticks();
            if (done >= Batch) {
                timings.push_back({end - start, classes[i]});
            }
        }
    }
    return timings;
}

struct Result
{
    Moments fixed;
    Moments random;
    double allT = 0;
    double croppedT = 0;
};

Result analyse(const std::vector<Timing>& timings)
{
    std::vector<std::uint64_t> sorted(timings.size());
    std::transform(timings.begin(), timings.end(), sorted.begin(), [](const Timing& t) { return t.ticks; });
    const auto cut = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() * 9 / 10);
    std::nth_element(sorted.begin(), cut, sorted.end());
    const std::uint64_t limit = sorted.empty() ? 0 : *cut;

    Result result;
    Moments croppedFixed;
    Moments croppedRandom;
    for (const Timing& t : timings) {
        const auto x = static_cast<double>(t.ticks);
        (t.random ? result.random : result.fixed).add(x);
        if (t.ticks <= limit) {
            (t.random ? croppedRandom : croppedFixed).add(x);
        }
    }
    result.allT = std::fabs(welchT(result.fixed, result.random));
    result.croppedT = std::fabs(welchT(croppedFixed, croppedRandom));
    return result;
}

// Keeps a byte of each result, so no call can be left out as unused.
volatile Byte sink = 0;

Byte firstByte(const ByteArray& bytes) noexcept
{
    return bytes.size() > 0 ? bytes[0] : Byte{0};
}

std::vector<Measure> measures(AES& aes, ByteArray& block)
{
    const ByteArray message = ByteArray::zeroed(28);
    const ByteArray password = ByteArray::zeroed(32);
    return {
        {"encryptdata-key", 32,
         [&aes, message](const ByteArray& key) { sink = firstByte(aes.EncryptData(message, key)); }},
        {"encryptdata-plaintext", 28,
         [&aes, password](const ByteArray& text) { sink = firstByte(aes.EncryptData(text, password)); }},
        {"gkey-key", 32, [&aes](const ByteArray& key) { aes.gkey(8, 8, key); }},
        {"encrypt-block", 32,
         [&aes, &block](const ByteArray& data) {
             std::copy(data.bytes().begin(), data.bytes().end(), block.bytes().begin());
             aes.Encrypt(block);
             sink = block[0];
         }},
    };
}

int usage(const char* program)
{
    std::fprintf(stderr, "usage: %s [--timings N] [--path table|vperm|aesni|vaes] [--measure NAME]\n", program);
    return 2;
}

int runTool(int argc, char** argv)
{
    engine::exitIfRefused(argv[0]);
    std::size_t count = 1000000;
    std::string onlyPath;
    std::string onlyMeasure;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (i + 1 >= argc) {
            return usage(argv[0]);
        }
        const char* value = argv[++i];
        if (option == "--timings") {
            count = std::strtoull(value, nullptr, 10);
        } else if (option == "--path") {
            onlyPath = value;
        } else if (option == "--measure") {
            onlyMeasure = value;
        } else {
            return usage(argv[0]);
        }
    }
    if (count < 2) {
        return usage(argv[0]);
    }

    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int cores = sched_getaffinity(0, sizeof(allowed), &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
    std::printf("%zu timings a measure; this process may run on %d core%s%s\n", count, cores, cores == 1 ? "" : "s",
                cores == 1 ? "" : " (pin it to one with taskset -c N for figures that mean something)");
    std::printf("%-6s %-22s %9s %9s %11s %11s %8s %8s\n", "path", "measure", "fixed", "random", "mean fixed",
                "mean random", "|t|", "|t| 90%");

    std::random_device seed;
    std::mt19937_64 random((std::uint64_t{seed()} << 32) | seed());
    for (const engine::Path path : engine::AllPaths) {
        if (!onlyPath.empty() && engine::pathName(path) != onlyPath) {
            continue;
        }
        if (!engine::usePath(path)) {
            std::printf("%-6s not offered: %s\n", std::string(engine::pathName(path)).c_str(),
                        std::string(engine::whyNotOffered(path)).c_str());
            continue;
        }
        AES aes;
        ByteArray block = ByteArray::zeroed(32);
        for (const Measure& measure : measures(aes, block)) {
            if (!onlyMeasure.empty() && measure.name != onlyMeasure) {
                continue;
            }
            // Every measure starts on the tables and the zero key: encrypt-block runs under it, gkey-key
            // needs the tables, and the EncryptData measures leave the object keyed by their last call.
            aes.gentables();
            aes.gkey(8, 8, ByteArray::zeroed(32));
            const Result r = analyse(run(measure, count, random));
            std::printf("%-6s %-22s %9.0f %9.0f %11.1f %11.1f %8.2f %8.2f\n",
                        std::string(engine::pathName(path)).c_str(), std::string(measure.name).c_str(), r.fixed.count,
                        r.random.count, r.fixed.mean, r.random.mean, r.allT, r.croppedT);
            std::fflush(stdout);
        }
    }
    return 0;
}

} // namespace
} // namespace zentrax::bench

int main(int argc, char** argv)
{
    return zentrax::bench::runTool(argc, argv);
}
