// SPDX-License-Identifier: MIT
// The 256-bit block transforms on 256-bit VAES with AVX2. Two blocks share a pair of registers: one
// holds both blocks' low halves (columns 0 to 3), a 128-bit lane each, the other both high halves, so
// the blend between the halves never crosses lanes and every instruction works on two blocks. Eight
// blocks are in flight. The layout of one round is described in rijndael256.h.
#include "cipher/rijndael256.h"

#include <immintrin.h>

namespace zentrax::rijndael256 {
namespace {

#define ZENTRAX_VAES_TARGET __attribute__((target("aes,vaes,avx2")))

// Eight blocks (four pairs) keep the AES units busy; twelve measured slower (their state overfills the
// sixteen registers), and the second half's blend computed as lo ^ hi ^ the first no faster
// (bench/README.md).
constexpr std::size_t InFlight = 8;

struct Pair
{
    __m256i lo;
    __m256i hi;
};

// The same 128 bits in both lanes: a round key half, the blend mask or the shuffle.
ZENTRAX_VAES_TARGET inline __m256i bothLanes(const void* p)
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(p)));
}

// Blocks first and second (the same block when a group has an odd one out) into one pair.
ZENTRAX_VAES_TARGET inline Pair loadPair(const Byte* first, const Byte* second)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second));
    return {_mm256_permute2x128_si256(a, b, 0x20), _mm256_permute2x128_si256(a, b, 0x31)};
}

ZENTRAX_VAES_TARGET inline void storePair(const Pair& pair, Byte* first, Byte* second)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(first), _mm256_permute2x128_si256(pair.lo, pair.hi, 0x20));
    if (second != nullptr) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(second), _mm256_permute2x128_si256(pair.lo, pair.hi, 0x31));
    }
}

template <bool Forward, bool Last> ZENTRAX_VAES_TARGET inline __m256i aesRound(__m256i halves, __m256i key)
{
    if constexpr (Forward) {
        return Last ? _mm256_aesenclast_epi128(halves, key) : _mm256_aesenc_epi128(halves, key);
    } else {
        return Last ? _mm256_aesdeclast_epi128(halves, key) : _mm256_aesdec_epi128(halves, key);
    }
}

template <bool Forward, bool Last, std::size_t Pairs>
ZENTRAX_VAES_TARGET inline void pairRound(Pair (&pairs)[Pairs], __m256i mask, __m256i shuffle, const AES::Word* key)
{
    const __m256i keyLo = bothLanes(key);
    const __m256i keyHi = bothLanes(key + 4);
#pragma GCC unroll 8
    for (std::size_t p = 0; p < Pairs; ++p) {
        const __m256i low = _mm256_shuffle_epi8(_mm256_blendv_epi8(pairs[p].hi, pairs[p].lo, mask), shuffle);
        const __m256i high = _mm256_shuffle_epi8(_mm256_blendv_epi8(pairs[p].lo, pairs[p].hi, mask), shuffle);
        pairs[p].lo = aesRound<Forward, Last>(low, keyLo);
        pairs[p].hi = aesRound<Forward, Last>(high, keyHi);
    }
}

// Transforms Blocks blocks (1 to InFlight) at once, in (Blocks + 1) / 2 pairs.
template <bool Forward, std::size_t Blocks>
ZENTRAX_VAES_TARGET void transformGroup(const AES::Word* keys, int rounds, const Byte* in, Byte* out) noexcept
{
    constexpr std::size_t Pairs = (Blocks + 1) / 2;
    static constexpr auto MaskBytes = halfMask(Forward);
    static constexpr auto ShuffleBytes = gatherShuffle(Forward);
    const __m256i mask = bothLanes(MaskBytes.data());
    const __m256i shuffle = bothLanes(ShuffleBytes.data());

    Pair pairs[Pairs];
    const __m256i whiteLo = bothLanes(keys);
    const __m256i whiteHi = bothLanes(keys + 4);
#pragma GCC unroll 8
    for (std::size_t p = 0; p < Pairs; ++p) {
        const std::size_t second = 2 * p + 1 < Blocks ? 2 * p + 1 : 2 * p;
        pairs[p] = loadPair(in + 64 * p, in + 32 * second);
        pairs[p].lo = _mm256_xor_si256(pairs[p].lo, whiteLo);
        pairs[p].hi = _mm256_xor_si256(pairs[p].hi, whiteHi);
    }
    for (int round = 1; round < rounds; ++round) {
        pairRound<Forward, false>(pairs, mask, shuffle, keys + 8 * round);
    }
    pairRound<Forward, true>(pairs, mask, shuffle, keys + 8 * rounds);
#pragma GCC unroll 8
    for (std::size_t p = 0; p < Pairs; ++p) {
        storePair(pairs[p], out + 64 * p, 2 * p + 1 < Blocks ? out + 64 * p + 32 : nullptr);
    }
}

template <bool Forward>
ZENTRAX_VAES_TARGET void transformBlocks(const AES::Word* keys, int rounds, const Byte* in, Byte* out,
                                         std::size_t count) noexcept
{
    runInGroupsAndWipe({{InFlight, transformGroup<Forward, InFlight>},
                        {2, transformGroup<Forward, 2>},
                        {1, transformGroup<Forward, 1>}},
                       keys, rounds, in, out, count);
    _mm256_zeroall();
}

#undef ZENTRAX_VAES_TARGET

} // namespace

const Variant Vaes = {.name = "vaes",
                      .needs = &processor::Features::vaes,
                      .whenLacking = "this processor lacks VAES with AVX2",
                      .whenFailing = "this processor's VAES gave wrong bytes in the engine's start-up check",
                      .transforms = {.encrypt = transformBlocks<true>, .decrypt = transformBlocks<false>},
                      .expandKey = expandKeyAesNi,
                      // One block fills half a pair: AES-NI's 128-bit instructions do it in less time.
                      .loneBlock = engine::Path::AesNi};

} // namespace zentrax::rijndael256
