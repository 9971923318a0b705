// SPDX-License-Identifier: MIT
#include "codec/hexkernels.h"

#include "cipher/processor.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(ZENTRAX_X86_64)
#include <immintrin.h>
#endif

namespace zentrax::hexkernels {

namespace {

// Entry c = the value of the hexadecimal digit c (either case), or NotADigit.
constexpr std::uint8_t NotADigit = 0xFF;
constexpr std::array<std::uint8_t, 256> DigitValues = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(NotADigit);
    for (int i = 0; i < 10; ++i) {
        values[static_cast<std::size_t>('0' + i)] = static_cast<std::uint8_t>(i);
    }
    for (int i = 0; i < 6; ++i) {
        values[static_cast<std::size_t>('A' + i)] = static_cast<std::uint8_t>(10 + i);
        values[static_cast<std::size_t>('a' + i)] = static_cast<std::uint8_t>(10 + i);
    }
    return values;
}();

constexpr char Capitals[] = "0123456789ABCDEF";

std::uint8_t digitValue(char16_t c) noexcept
{
    return c < DigitValues.size() ? DigitValues[c] : NotADigit;
}

std::uint8_t digitValue(char c) noexcept
{
    return DigitValues[static_cast<unsigned char>(c)];
}

// The portable loops.

template <typename Digit> void portableTo(const Byte* in, std::size_t count, Digit* out) noexcept
{
    for (std::size_t i = 0; i < count; ++i) {
        const Byte b = in[i];
        out[2 * i] = static_cast<Digit>(Capitals[b >> 4]);
        out[2 * i + 1] = static_cast<Digit>(Capitals[b & 0x0F]);
    }
}

template <typename Digit> std::size_t portableFrom(const Digit* in, std::size_t pairs, Byte* out) noexcept
{
    for (std::size_t i = 0; i < pairs; ++i) {
        const std::uint8_t high = digitValue(in[2 * i]);
        const std::uint8_t low = digitValue(in[2 * i + 1]);
        if (high == NotADigit || low == NotADigit) {
            return i;
        }
        out[i] = static_cast<Byte>(high << 4 | low);
    }
    return pairs;
}

constexpr Kernels Portable{"portable", portableTo<char16_t>, portableTo<char>, portableFrom<char16_t>,
                           portableFrom<char>};

#if defined(ZENTRAX_X86_64)

// Implementation notes: 32 bytes a step. Writing, the two nibbles of each byte index a 16-entry table
// of digits (vpshufb looks up within each 128-bit lane, so the table sits in both lanes), and the
// high and low digits are interleaved. The byte-wise instructions work lane by lane, so lane 0 of
// the interleaved registers holds the digits of bytes 0 to 15 and lane 1 those of bytes 16 to 31.
// Reading, 64 digits become 32 bytes: each digit's value is c - '0' for 0 to 9 and (c | 0x20) - 'a' +
// 10 for a to f in either case; any other character fails the unsigned range tests. vpmaddubsw
// makes each pair 16 * high + low, and vpackuswb with a lane fix-up puts the bytes in order. UTF-16
// digits are first packed to bytes with unsigned saturation, which turns every code unit above 0xFF
// into 0xFF (and the negative ones into 0), neither of them a digit.

using Vector = __m256i;

// The digit pairs of in[0..31]: first those of bytes 0 to 15, then those of bytes 16 to 31.
__attribute__((target("avx2"))) inline void avx2Digits(const Byte* in, Vector& first, Vector& second) noexcept
{
    const Vector table =
        _mm256_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F', '0', '1', '2',
                         '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
    const Vector nibble = _mm256_set1_epi8(0x0F);
    const Vector bytes = _mm256_loadu_si256(reinterpret_cast<const Vector*>(in));
    const Vector high = _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble));
    const Vector low = _mm256_shuffle_epi8(table, _mm256_and_si256(bytes, nibble));
    const Vector pairs0 = _mm256_unpacklo_epi8(high, low); // bytes 0-7 | 16-23
    const Vector pairs1 = _mm256_unpackhi_epi8(high, low); // bytes 8-15 | 24-31
    first = _mm256_permute2x128_si256(pairs0, pairs1, 0x20);
    second = _mm256_permute2x128_si256(pairs0, pairs1, 0x31);
}

// Stores the 64 digits avx2Digits made at out.
__attribute__((target("avx2"))) inline void avx2Store(Vector first, Vector second, char16_t* out) noexcept
{
    auto* to = reinterpret_cast<Vector*>(out);
    _mm256_storeu_si256(to, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(first)));
    _mm256_storeu_si256(to + 1, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(first, 1)));
    _mm256_storeu_si256(to + 2, _mm256_cvtepu8_epi16(_mm256_castsi256_si128(second)));
    _mm256_storeu_si256(to + 3, _mm256_cvtepu8_epi16(_mm256_extracti128_si256(second, 1)));
}

__attribute__((target("avx2"))) inline void avx2Store(Vector first, Vector second, char* out) noexcept
{
    auto* to = reinterpret_cast<Vector*>(out);
    _mm256_storeu_si256(to, first);
    _mm256_storeu_si256(to + 1, second);
}

template <typename Digit>
__attribute__((target("avx2"))) void avx2To(const Byte* in, std::size_t count, Digit* out) noexcept
{
    std::size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        Vector first;
        Vector second;
        avx2Digits(in + i, first, second);
        avx2Store(first, second, out + 2 * i);
    }
    portableTo(in + i, count - i, out + 2 * i);
}

// The values of 32 digit characters, and in valid a 0xFF byte for each that is a hexadecimal digit.
__attribute__((target("avx2"))) inline Vector avx2Values(Vector chars, Vector& valid) noexcept
{
    const Vector decimal = _mm256_sub_epi8(chars, _mm256_set1_epi8('0'));
    const Vector letter = _mm256_sub_epi8(_mm256_or_si256(chars, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a'));
    const Vector isDecimal = _mm256_cmpeq_epi8(_mm256_min_epu8(decimal, _mm256_set1_epi8(9)), decimal);
    const Vector isLetter = _mm256_cmpeq_epi8(_mm256_min_epu8(letter, _mm256_set1_epi8(5)), letter);
    valid = _mm256_or_si256(isDecimal, isLetter);
    return _mm256_blendv_epi8(_mm256_add_epi8(letter, _mm256_set1_epi8(10)), decimal, isDecimal);
}

// Reads the 64 digit characters in a and b into 32 bytes at out; false, with out untouched, when one
// of them is not a digit.
__attribute__((target("avx2"))) inline bool avx2Pairs(Vector a, Vector b, Byte* out) noexcept
{
    Vector validA;
    Vector validB;
    const Vector valuesA = avx2Values(a, validA);
    const Vector valuesB = avx2Values(b, validB);
    if (_mm256_movemask_epi8(_mm256_and_si256(validA, validB)) != -1) {
        return false;
    }
    const Vector weights = _mm256_set1_epi16(0x0110); // bytes 16, 1: the high digit first
    const Vector packed =
        _mm256_packus_epi16(_mm256_maddubs_epi16(valuesA, weights), _mm256_maddubs_epi16(valuesB, weights));
    _mm256_storeu_si256(reinterpret_cast<Vector*>(out), _mm256_permute4x64_epi64(packed, 0xD8));
    return true;
}

__attribute__((target("avx2"))) std::size_t avx2FromUtf16(const char16_t* in, std::size_t pairs, Byte* out) noexcept
{
    std::size_t i = 0;
    for (; i + 32 <= pairs; i += 32) {
        const auto* from = reinterpret_cast<const Vector*>(in + 2 * i);
        const Vector a =
            _mm256_permute4x64_epi64(_mm256_packus_epi16(_mm256_loadu_si256(from), _mm256_loadu_si256(from + 1)), 0xD8);
        const Vector b = _mm256_permute4x64_epi64(
            _mm256_packus_epi16(_mm256_loadu_si256(from + 2), _mm256_loadu_si256(from + 3)), 0xD8);
        if (!avx2Pairs(a, b, out + i)) {
            break;
        }
    }
    return i + portableFrom(in + 2 * i, pairs - i, out + i);
}

__attribute__((target("avx2"))) std::size_t avx2FromAscii(const char* in, std::size_t pairs, Byte* out) noexcept
{
    std::size_t i = 0;
    for (; i + 32 <= pairs; i += 32) {
        const auto* from = reinterpret_cast<const Vector*>(in + 2 * i);
        if (!avx2Pairs(_mm256_loadu_si256(from), _mm256_loadu_si256(from + 1), out + i)) {
            break;
        }
    }
    return i + portableFrom(in + 2 * i, pairs - i, out + i);
}

constexpr Kernels Avx2{"avx2", avx2To<char16_t>, avx2To<char>, avx2FromUtf16, avx2FromAscii};

#endif

struct Offered
{
    std::array<Kernels, 2> sets{};
    std::size_t count = 0;
};

Offered findOffered() noexcept
{
    Offered offered;
    offered.sets[offered.count++] = Portable;
#if defined(ZENTRAX_X86_64)
    if (processor::chosen().avx2) {
        offered.sets[offered.count++] = Avx2;
    }
#endif
    return offered;
}

} // namespace

std::span<const Kernels> available() noexcept
{
    static const Offered offered = findOffered();
    return {offered.sets.data(), offered.count};
}

const Kernels& chosen() noexcept
{
    static const Kernels& kernels = available().back();
    return kernels;
}

} // namespace zentrax::hexkernels
