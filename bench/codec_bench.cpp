// SPDX-License-Identifier: MIT
// Speed and peak memory of the text codec. "64 KiB of text" is a text whose UTF-16LE byte image is
// 64 KiB: 32768 UTF-16 code units. Rates count, in both directions, the plaintext's byte image
// (bytes_per_second), its code units (chars_per_second) and the hexadecimal digits written or read
// (digits_per_second: four a plaintext character, plus 64 for the block the length prefix adds).
#include "bench/benchsupport.h"
#include "bench/peakmemory.h"
#include "codec/ciphertext.h"
#include "codec/modaes.h"
#include "tests/support/mock/recordingmessagebox.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zentrax::bench {
namespace {

// A shown box means the benchmark decrypted nothing.
using testing::RecordingMessageBox;

// The text and its hexadecimal ciphertext for a byte image of imageBytes bytes.
std::u16string plaintextFor(std::size_t imageBytes)
{
    return sampleText(imageBytes / 2);
}

std::u16string ciphertextFor(std::size_t imageBytes)
{
    return modAES::EncryptToHex(plaintextFor(imageBytes), codecPassword());
}

void setCodecRates(benchmark::State& state, std::size_t imageBytes, std::size_t digits)
{
    state.counters["bytes_per_second"] = rateOf(state, imageBytes);
    state.counters["chars_per_second"] = rateOf(state, imageBytes / 2);
    state.counters["digits_per_second"] = rateOf(state, digits);
}

void encryptToHex(benchmark::State& state, std::size_t imageBytes)
{
    const std::u16string text = plaintextFor(imageBytes);
    std::size_t digits = 0;
    for (auto _ : state) {
        std::u16string hex = modAES::EncryptToHex(text, codecPassword());
        benchmark::DoNotOptimize(hex.data());
        digits = hex.size();
    }
    if (digits != 2 * (imageBytes + 32)) {
        state.SkipWithError("EncryptToHex gave no ciphertext");
        return;
    }
    setCodecRates(state, imageBytes, digits);
}

void decryptFromHex(benchmark::State& state, std::size_t imageBytes)
{
    const std::u16string hex = ciphertextFor(imageBytes);
    RecordingMessageBox box;
    std::size_t units = 0;
    for (auto _ : state) {
        std::u16string text = modAES::DecryptFromHex(hex, codecPassword(), box, ciphertext::Spaces::None);
        benchmark::DoNotOptimize(text.data());
        units = text.size();
    }
    if (box.shown != 0 || units != imageBytes / 2) {
        state.SkipWithError("DecryptFromHex gave no text");
        return;
    }
    setCodecRates(state, imageBytes, hex.size());
}

// The ciphertext text as zentrax-cli reads it: bytes, either one run of digits and a line feed or
// wrapped in lines of 76 digits ending in CR LF, as a mail client wraps them.
std::string ciphertextBytesFor(std::size_t imageBytes, bool wrapped)
{
    const std::u16string hex = ciphertextFor(imageBytes);
    std::string bytes;
    constexpr std::size_t Line = 76;
    for (std::size_t at = 0; at < hex.size(); at += wrapped ? Line : hex.size()) {
        const std::size_t end = std::min(hex.size(), at + (wrapped ? Line : hex.size()));
        bytes.append(hex.begin() + static_cast<std::ptrdiff_t>(at), hex.begin() + static_cast<std::ptrdiff_t>(end));
        bytes += wrapped ? "\r\n" : "\n";
    }
    return bytes;
}

void decryptBytes(benchmark::State& state, std::size_t imageBytes, ciphertext::Spaces spaces, bool wrapped)
{
    const std::string bytes = ciphertextBytesFor(imageBytes, wrapped);
    std::size_t units = 0;
    for (auto _ : state) {
        const ciphertext::Decrypted decrypted = ciphertext::decrypt(bytes, codecPassword(), spaces);
        benchmark::DoNotOptimize(decrypted.text().data());
        units = decrypted.text().size();
    }
    if (units != imageBytes / 2) {
        state.SkipWithError("ciphertext::decrypt gave no text");
        return;
    }
    setCodecRates(state, imageBytes, 2 * (imageBytes + 32));
}

// The prefix check alone, as a stream reader makes it on every block it reads.
void readerCheck(benchmark::State& state, std::size_t imageBytes)
{
    const std::string bytes = ciphertextBytesFor(imageBytes, false);
    constexpr std::size_t Block = 64 * KiB;
    bool accepted = false;
    for (auto _ : state) {
        ciphertext::Reader<char> reader(ciphertext::Spaces::Around);
        for (std::size_t at = 0; at < bytes.size(); at += Block) {
            (void)reader.add(std::string_view(bytes).substr(at, Block));
        }
        accepted = !reader.finish().has_value();
        benchmark::DoNotOptimize(accepted);
    }
    if (!accepted) {
        state.SkipWithError("the reader refused the ciphertext text");
        return;
    }
    setCodecRates(state, imageBytes, 2 * (imageBytes + 32));
}

// The peak-memory cases, each run once in a fresh child process. The input is built before the probe
// starts; what is measured is everything the call holds at its peak, its result included.
const std::map<std::string, PeakCase>& peakCases()
{
    static const std::map<std::string, PeakCase> cases = {
        {"EncryptToHex",
         [](std::size_t imageBytes, PeakProbe& probe) {
             const std::u16string text = plaintextFor(imageBytes);
             probe.start();
             const std::u16string hex = modAES::EncryptToHex(text, codecPassword());
             probe.stop();
             if (hex.size() != 2 * (imageBytes + 32)) {
                 throw std::runtime_error("EncryptToHex gave no ciphertext");
             }
         }},
        {"DecryptFromHex",
         [](std::size_t imageBytes, PeakProbe& probe) {
             const std::u16string hex = ciphertextFor(imageBytes);
             RecordingMessageBox box;
             probe.start();
             const std::u16string text = modAES::DecryptFromHex(hex, codecPassword(), box, ciphertext::Spaces::None);
             probe.stop();
             if (text.size() != imageBytes / 2) {
                 throw std::runtime_error("DecryptFromHex gave no text");
             }
         }},
    };
    return cases;
}

void registerBenchmarks()
{
    constexpr std::array Sizes = {64 * KiB, 16 * MiB};
    for (const std::size_t size : Sizes) {
        benchmark::RegisterBenchmark(("modAES::EncryptToHex/" + sizeName(size)).c_str(), encryptToHex, size)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const std::size_t size : Sizes) {
        benchmark::RegisterBenchmark(("modAES::DecryptFromHex/" + sizeName(size)).c_str(), decryptFromHex, size)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const std::size_t size : Sizes) {
        benchmark::RegisterBenchmark(("ciphertext::decrypt/bytes/" + sizeName(size)).c_str(), decryptBytes, size,
                                     ciphertext::Spaces::Around, false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("ciphertext::decrypt/bytes-wrapped/" + sizeName(size)).c_str(), decryptBytes,
                                     size, ciphertext::Spaces::Anywhere, true)
            ->Unit(benchmark::kMicrosecond);
        // White space allowed anywhere, but the digits in one line: the cost of the mode itself.
        benchmark::RegisterBenchmark(("ciphertext::decrypt/bytes-anywhere/" + sizeName(size)).c_str(), decryptBytes,
                                     size, ciphertext::Spaces::Anywhere, false)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("ciphertext::Reader/bytes/" + sizeName(size)).c_str(), readerCheck, size)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const auto& [name, peakCase] : peakCases()) {
        for (const std::size_t size : Sizes) {
            benchmark::RegisterBenchmark(("modAES::" + name + "/" + sizeName(size) + "/peak_memory").c_str(),
                                         peakMemoryBenchmark, name, size, "per_image_byte")
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

} // namespace
} // namespace zentrax::bench

int main(int argc, char** argv)
{
    if (const auto status = zentrax::bench::runPeakChild(argc, argv, zentrax::bench::peakCases())) {
        return *status;
    }
    zentrax::bench::registerBenchmarks();
    return zentrax::bench::runBenchmarks(argc, argv);
}
