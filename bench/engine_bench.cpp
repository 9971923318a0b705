// SPDX-License-Identifier: MIT
// Speed of the cipher engine on each of its paths (table, vperm, aesni, vaes, armce): one 32-byte block each way on a
// keyed object, the set-up every message pays (the field tables and the key schedule), whole messages
// from 1 KiB to 16 MiB, and where their time goes (the rounds alone, the wipe of a released message).
// In the same program, as the yardstick, OpenSSL's AES-256-ECB through its EVP interface on buffers of
// the same sizes (built when OpenSSL's development files are there).
#include "bench/benchsupport.h"
#include "cipher/aes.h"
#include "cipher/bytearray.h"
#include "cipher/engine.h"
#include "cipher/wipe.h"

#include <benchmark/benchmark.h>

#if defined(ZENTRAX_BENCH_OPENSSL)
#include <openssl/evp.h>
#endif

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace zentrax::bench {
namespace {

void keyForBench(AES& aes)
{
    aes.gentables();
    aes.gkey(8, 8, enginePassword());
}

// A case's name: its pieces joined by '/'.
std::string caseName(std::initializer_list<std::string_view> pieces)
{
    std::string name;
    for (const std::string_view piece : pieces) {
        if (!name.empty()) {
            name += '/';
        }
        name += piece;
    }
    return name;
}

// Makes path the active one for the case; a path the processor lacks ends the case with the reason.
bool onPath(benchmark::State& state, engine::Path path)
{
    if (engine::usePath(path)) {
        return true;
    }
    std::string reason = "path ";
    reason += engine::pathName(path);
    reason += ": ";
    reason += engine::whyNotOffered(path);
    state.SkipWithError(reason.c_str());
    return false;
}

// Each call transforms the previous call's output in place, so calls follow one another as the
// blocks of a message do and none can be skipped.
template <bool Forward> void blockTransform(benchmark::State& state, engine::Path path)
{
    if (!onPath(state, path)) {
        return;
    }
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

void gkey(benchmark::State& state, engine::Path path)
{
    if (!onPath(state, path)) {
        return;
    }
    AES aes;
    aes.gentables();
    for (auto _ : state) {
        aes.gkey(8, 8, enginePassword());
        benchmark::ClobberMemory();
    }
}

// The whole call as the codec makes it: set-up, framing, every block, and releasing the result.
// Rates count message bytes (size), in both directions.
void encryptData(benchmark::State& state, engine::Path path, std::size_t size)
{
    if (!onPath(state, path)) {
        return;
    }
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

void decryptData(benchmark::State& state, engine::Path path, std::size_t size)
{
    if (!onPath(state, path)) {
        return;
    }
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

// Pieces of a message call, for a breakdown of its time. The rounds alone: size bytes in place on an
// object keyed once, as EncryptData runs them after its set-up (the same calls, so the same wipes of
// the stack and registers after each run of blocks).
template <bool Forward> void blocksInPlace(benchmark::State& state, engine::Path path, std::size_t size)
{
    if (!onPath(state, path)) {
        return;
    }
    AES aes;
    keyForBench(aes);
    ByteArray blocks = patternBytes(size, 2);
    for (auto _ : state) {
        if constexpr (Forward) {
            aes.EncryptBlocks(blocks.bytes());
        } else {
            aes.DecryptBlocks(blocks.bytes());
        }
        benchmark::DoNotOptimize(blocks.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes_per_second"] = rateOf(state, size);
}

// The wipe every array that held plaintext gets when it is released (DecryptData's message does), on
// memory the last iteration wrote, as the message is when its caller lets it go.
void wipe(benchmark::State& state, std::size_t size)
{
    ByteArray bytes = patternBytes(size, 2);
    for (auto _ : state) {
        secureWipe(bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.counters["bytes_per_second"] = rateOf(state, size);
}

#if defined(ZENTRAX_BENCH_OPENSSL)
// AES-256-ECB without padding from one buffer into another of size bytes, allocated once; each call
// sets the key, as each EncryptData call expands its own.
template <bool Forward> void opensslEcb(benchmark::State& state, std::size_t size)
{
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                  EVP_CIPHER_CTX_free);
    const ByteArray in = patternBytes(size, 2);
    ByteArray out = ByteArray::zeroed(size);
    const auto length = static_cast<int>(size);
    for (auto _ : state) {
        int written = 0;
        const int ok =
            Forward ? EVP_EncryptInit_ex(context.get(), EVP_aes_256_ecb(), nullptr, enginePassword().data(), nullptr)
                    : EVP_DecryptInit_ex(context.get(), EVP_aes_256_ecb(), nullptr, enginePassword().data(), nullptr);
        EVP_CIPHER_CTX_set_padding(context.get(), 0);
        const int updated = Forward ? EVP_EncryptUpdate(context.get(), out.data(), &written, in.data(), length)
                                    : EVP_DecryptUpdate(context.get(), out.data(), &written, in.data(), length);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        if (ok != 1 || updated != 1 || written != length) {
            state.SkipWithError("OpenSSL's EVP interface failed");
            return;
        }
    }
    state.counters["bytes_per_second"] = rateOf(state, size);
}
#endif

void registerBenchmarks()
{
    benchmark::RegisterBenchmark("AES::gentables", gentables);
    // Message sizes are multiples of 32, so each ciphertext is exactly one block longer than its message.
    constexpr std::array Sizes = {KiB, 64 * KiB, MiB, 16 * MiB};
    for (const engine::Path path : engine::AllPaths) {
        const std::string_view name = engine::pathName(path);
        benchmark::RegisterBenchmark(caseName({"AES::gkey/8x8", name}).c_str(), gkey, path);
        benchmark::RegisterBenchmark(caseName({"AES::Encrypt/block", name}).c_str(), blockTransform<true>, path);
        benchmark::RegisterBenchmark(caseName({"AES::Decrypt/block", name}).c_str(), blockTransform<false>, path);
        for (const std::size_t size : Sizes) {
            benchmark::RegisterBenchmark(caseName({"AES::EncryptData", sizeName(size), name}).c_str(), encryptData,
                                         path, size)
                ->Unit(benchmark::kMicrosecond);
        }
        for (const std::size_t size : Sizes) {
            benchmark::RegisterBenchmark(caseName({"AES::DecryptData", sizeName(size), name}).c_str(), decryptData,
                                         path, size)
                ->Unit(benchmark::kMicrosecond);
        }
        for (const std::size_t size : Sizes) {
            benchmark::RegisterBenchmark(caseName({"AES::EncryptBlocks", sizeName(size), name}).c_str(),
                                         blocksInPlace<true>, path, size)
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(caseName({"AES::DecryptBlocks", sizeName(size), name}).c_str(),
                                         blocksInPlace<false>, path, size)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    for (const std::size_t size : Sizes) {
        benchmark::RegisterBenchmark(caseName({"secureWipe", sizeName(size)}).c_str(), wipe, size)
            ->Unit(benchmark::kMicrosecond);
    }
#if defined(ZENTRAX_BENCH_OPENSSL)
    for (const std::size_t size : Sizes) {
        benchmark::RegisterBenchmark(caseName({"OpenSSL::AES-256-ECB/encrypt", sizeName(size)}).c_str(),
                                     opensslEcb<true>, size)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const std::size_t size : Sizes) {
        benchmark::RegisterBenchmark(caseName({"OpenSSL::AES-256-ECB/decrypt", sizeName(size)}).c_str(),
                                     opensslEcb<false>, size)
            ->Unit(benchmark::kMicrosecond);
    }
#endif
}

} // namespace
} // namespace zentrax::bench

int main(int argc, char** argv)
{
    zentrax::bench::registerBenchmarks();
    return zentrax::bench::runBenchmarks(argc, argv);
}
