// Speed of the cipher engine: one 32-byte block each way on a keyed object, the set-up every message
// pays (the field tables and the key schedule), and whole messages from 1 KiB to 16 MiB.
#include "aes.h"
#include "benchsupport.h"
#include "bytearray.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace zentrax::bench {
namespace {

void keyForBench(AES& aes)
{
    aes.gentables();
    aes.gkey(8, 8, enginePassword());
}

// Each call transforms the previous call's output in place, so calls follow one another as the
// blocks of a message do and none can be skipped.
template <bool Forward> void blockTransform(benchmark::State& state)
{
    AES aes;
    keyForBench(aes);
    ByteArray block = patternBytes(32, 1);
    for (auto _ : state) {
        if constexpr (Forward) {
            aes.Encrypt(block);
        } else {
            aes.Decrypt(block);
        }
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes_per_second"] = rateOf(state, 32);
}

void gentables(benchmark::State& state)
{
    AES aes;
    for (auto _ : state) {
        aes.gentables();
        benchmark::ClobberMemory();
    }
}

void gkey(benchmark::State& state)
{
    AES aes;
    aes.gentables();
    for (auto _ : state) {
        aes.gkey(8, 8, enginePassword());
        benchmark::ClobberMemory();
    }
}

// The whole call as the codec makes it: set-up, framing, every block, and releasing the result.
// Rates count message bytes (size), in both directions.
void encryptData(benchmark::State& state, std::size_t size)
{
    AES aes;
    const ByteArray message = patternBytes(size, 2);
    for (auto _ : state) {
        ByteArray ciphertext = aes.EncryptData(message, enginePassword());
        benchmark::DoNotOptimize(ciphertext.data());
        if (ciphertext.size() != size + 32) {
            state.SkipWithError("EncryptData gave no ciphertext");
            return;
        }
    }
    state.counters["bytes_per_second"] = rateOf(state, size);
}

void decryptData(benchmark::State& state, std::size_t size)
{
    AES aes;
    const ByteArray ciphertext = aes.EncryptData(patternBytes(size, 2), enginePassword());
    for (auto _ : state) {
        ByteArray message = aes.DecryptData(ciphertext, enginePassword());
        benchmark::DoNotOptimize(message.data());
        if (message.size() != size) {
            state.SkipWithError("DecryptData gave no message");
            return;
        }
    }
    state.counters["bytes_per_second"] = rateOf(state, size);
}

void registerBenchmarks()
{
    benchmark::RegisterBenchmark("AES::Encrypt/block", blockTransform<true>);
    benchmark::RegisterBenchmark("AES::Decrypt/block", blockTransform<false>);
    benchmark::RegisterBenchmark("AES::gentables", gentables);
    benchmark::RegisterBenchmark("AES::gkey/8x8", gkey);
    // Message sizes are multiples of 32, so each ciphertext is exactly one block longer than its message.
    constexpr std::array Sizes = {KiB, 64 * KiB, MiB, 16 * MiB};
    for (const std::size_t size : Sizes) {
        benchmark::RegisterBenchmark(("AES::EncryptData/" + sizeName(size)).c_str(), encryptData, size)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const std::size_t size : Sizes) {
        benchmark::RegisterBenchmark(("AES::DecryptData/" + sizeName(size)).c_str(), decryptData, size)
            ->Unit(benchmark::kMicrosecond);
    }
}

} // namespace
} // namespace zentrax::bench

int main(int argc, char** argv)
{
    zentrax::bench::registerBenchmarks();
    return zentrax::bench::runBenchmarks(argc, argv);
}
