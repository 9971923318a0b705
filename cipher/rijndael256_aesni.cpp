// SPDX-License-Identifier: MIT
// The 256-bit block transforms on 128-bit AES-NI with SSSE3 and SSE4.1: each block is two halves in
// two registers, eight blocks in flight. The layout of one round is described in rijndael256.h.
#include "cipher/rijndael256.h"

#include <immintrin.h>

namespace zentrax::rijndael256 {
namespace {

#define ZENTRAX_AESNI_TARGET __attribute__((target("aes,ssse3,sse4.1")))

// Eight blocks keep sixteen round instructions in flight. Their state overfills the sixteen registers,
// and the compiler spills some of it (which transformBlocks wipes), yet they run about 12 % faster than
// four blocks, which leave the AES unit waiting on the rounds' latency.
constexpr std::size_t InFlight = 8;

ZENTRAX_AESNI_TARGET inline __m128i load(const void* p)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

ZENTRAX_AESNI_TARGET inline void store(void* p, __m128i v)
{
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

// The round instructions of a direction on a 128-bit half: every round's but the last, and the last's.
template <bool Forward> struct HalfRound
{
    ZENTRAX_AESNI_TARGET static __m128i middle(__m128i half, __m128i key)
    {
        return Forward ? _mm_aesenc_si128(half, key) : _mm_aesdec_si128(half, key);
    }
    ZENTRAX_AESNI_TARGET static __m128i last(__m128i half, __m128i key)
    {
        return Forward ? _mm_aesenclast_si128(half, key) : _mm_aesdeclast_si128(half, key);
    }
};

// One 8-column round on each of Blocks blocks, the blocks interleaved so the AES unit never waits on one.
template <bool Forward, bool Last, std::size_t Blocks>
ZENTRAX_AESNI_TARGET inline void roundOfGroup(__m128i (&lo)[Blocks], __m128i (&hi)[Blocks], __m128i mask,
                                              __m128i shuffle, const AES::Word* key)
{
    const __m128i keyLo = load(key);
    const __m128i keyHi = load(key + 4);
#pragma GCC unroll 8
    for (std::size_t b = 0; b < Blocks; ++b) {
        const __m128i lowBytes = _mm_blendv_epi8(hi[b], lo[b], mask);
        // The complementary blend takes hi where lowBytes took lo and lo where it took hi: lo ^ hi ^ lowBytes,
        // two XORs that run beside the round instructions instead of a second blend that competes with them.
        const __m128i highBytes = _mm_xor_si128(_mm_xor_si128(lo[b], hi[b]), lowBytes);
        const __m128i low = _mm_shuffle_epi8(lowBytes, shuffle);
        const __m128i high = _mm_shuffle_epi8(highBytes, shuffle);
        lo[b] = Last ? HalfRound<Forward>::last(low, keyLo) : HalfRound<Forward>::middle(low, keyLo);
        hi[b] = Last ? HalfRound<Forward>::last(high, keyHi) : HalfRound<Forward>::middle(high, keyHi);
    }
}

template <bool Forward, std::size_t Blocks>
ZENTRAX_AESNI_TARGET void transformGroup(const AES::Word* keys, int rounds, const Byte* in, Byte* out) noexcept
{
    static constexpr auto MaskBytes = halfMask(Forward);
    static constexpr auto ShuffleBytes = gatherShuffle(Forward);
    const __m128i mask = load(MaskBytes.data());
    const __m128i shuffle = load(ShuffleBytes.data());

    __m128i lo[Blocks];
    __m128i hi[Blocks];
    const __m128i whiteLo = load(keys);
    const __m128i whiteHi = load(keys + 4);
#pragma GCC unroll 8
    for (std::size_t b = 0; b < Blocks; ++b) {
        lo[b] = _mm_xor_si128(load(in + 32 * b), whiteLo);
        hi[b] = _mm_xor_si128(load(in + 32 * b + 16), whiteHi);
    }
    for (int round = 1; round < rounds; ++round) {
        roundOfGroup<Forward, false>(lo, hi, mask, shuffle, keys + 8 * round);
    }
    roundOfGroup<Forward, true>(lo, hi, mask, shuffle, keys + 8 * rounds);
#pragma GCC unroll 8
    for (std::size_t b = 0; b < Blocks; ++b) {
        store(out + 32 * b, lo[b]);
        store(out + 32 * b + 16, hi[b]);
    }
}

template <bool Forward>
void transformBlocks(const AES::Word* keys, int rounds, const Byte* in, Byte* out, std::size_t count) noexcept
{
    runInGroupsAndWipe({{InFlight, transformGroup<Forward, InFlight>},
                        {2, transformGroup<Forward, 2>},
                        {1, transformGroup<Forward, 1>}},
                       keys, rounds, in, out, count);
}

#undef ZENTRAX_AESNI_TARGET

} // namespace

const Variant AesNi = {.name = "aesni",
                       .needs = &processor::Features::aesni,
                       .whenLacking = "this processor lacks AES-NI with SSSE3 and SSE4.1",
                       .whenFailing = "this processor's AES-NI gave wrong bytes in the engine's start-up check",
                       .transforms = {.encrypt = transformBlocks<true>, .decrypt = transformBlocks<false>},
                       .expandKey = expandKeyAesNi};

} // namespace zentrax::rijndael256
