// SPDX-License-Identifier: MIT
// The 256-bit block transforms on the ARMv8 Crypto Extensions: each block is two halves in two registers,
// four blocks in flight. The layout of one round is described in rijndael256.h (the table lookup notes).
#include "cipher/rijndael256.h"

#include <arm_neon.h>

namespace zentrax::rijndael256 {
namespace {

#define ZENTRAX_ARMCE_TARGET __attribute__((target("+crypto")))

// Four blocks keep eight independent lookup, AESE and AESMC chains in flight, enough to cover the
// latency of the AES unit on cores that pair AESE with AESMC; their state, the round key and the two
// lookup patterns fit the 32 vector registers without a spill.
constexpr std::size_t InFlight = 4;

// The round keys of a call, gathered for the lookup once: 32 bytes a round key, the last one as it is.
constexpr std::size_t MaxRounds = 14;
using GatheredKeys = std::array<Byte, 32 * (MaxRounds + 1)>;

ZENTRAX_ARMCE_TARGET inline uint8x16_t load(const void* p)
{
    return vld1q_u8(static_cast<const Byte*>(p));
}

ZENTRAX_ARMCE_TARGET inline void store(void* p, uint8x16_t v)
{
    vst1q_u8(static_cast<Byte*>(p), v);
}

// The round instructions of a direction on a 128-bit half: the key added, the substitution and the
// 4-column row shift, then the column mix.
template <bool Forward> struct HalfRound
{
    ZENTRAX_ARMCE_TARGET static uint8x16_t substitute(uint8x16_t half, uint8x16_t key)
    {
        return Forward ? vaeseq_u8(half, key) : vaesdq_u8(half, key);
    }
    ZENTRAX_ARMCE_TARGET static uint8x16_t mix(uint8x16_t half)
    {
        return Forward ? vaesmcq_u8(half) : vaesimcq_u8(half);
    }
};

// The key of each round but the last through the lookup, the last one as it is, into gathered.
template <bool Forward>
ZENTRAX_ARMCE_TARGET void gatherKeys(const AES::Word* keys, int rounds, GatheredKeys& gathered) noexcept
{
    static constexpr auto Pattern = tableGather(Forward);
    const uint8x16_t toLow = load(Pattern.data());
    const uint8x16_t toHigh = load(Pattern.data() + 16);
    for (int round = 0; round < rounds; ++round) {
        const uint8x16x2_t key = {{load(keys + 8 * round), load(keys + 8 * round + 4)}};
        store(gathered.data() + 32 * round, vqtbl2q_u8(key, toLow));
        store(gathered.data() + 32 * round + 16, vqtbl2q_u8(key, toHigh));
    }
    store(gathered.data() + 32 * rounds, load(keys + 8 * rounds));
    store(gathered.data() + 32 * rounds + 16, load(keys + 8 * rounds + 4));
}

// One round on each of Blocks blocks, the blocks interleaved so the AES unit never waits on one. The
// gathered key keys is added inside the instruction; on the last round, plain is added after it.
template <bool Forward, bool Last, std::size_t Blocks>
ZENTRAX_ARMCE_TARGET inline void roundOfGroup(uint8x16x2_t (&state)[Blocks], uint8x16_t toLow, uint8x16_t toHigh,
                                              const Byte* key)
{
    const uint8x16_t keyLo = load(key);
    const uint8x16_t keyHi = load(key + 16);
#pragma GCC unroll 4
    for (std::size_t b = 0; b < Blocks; ++b) {
        const uint8x16_t low = HalfRound<Forward>::substitute(vqtbl2q_u8(state[b], toLow), keyLo);
        const uint8x16_t high = HalfRound<Forward>::substitute(vqtbl2q_u8(state[b], toHigh), keyHi);
        if constexpr (Last) {
            state[b].val[0] = veorq_u8(low, load(key + 32));
            state[b].val[1] = veorq_u8(high, load(key + 48));
        } else {
            state[b].val[0] = HalfRound<Forward>::mix(low);
            state[b].val[1] = HalfRound<Forward>::mix(high);
        }
    }
}

// keys here is the call's GatheredKeys, as words.
template <bool Forward, std::size_t Blocks>
ZENTRAX_ARMCE_TARGET void transformGroup(const AES::Word* keys, int rounds, const Byte* in, Byte* out) noexcept
{
    static constexpr auto Pattern = tableGather(Forward);
    const uint8x16_t toLow = load(Pattern.data());
    const uint8x16_t toHigh = load(Pattern.data() + 16);
    const auto* key = reinterpret_cast<const Byte*>(keys);

    uint8x16x2_t state[Blocks];
#pragma GCC unroll 4
    for (std::size_t b = 0; b < Blocks; ++b) {
        state[b] = {{load(in + 32 * b), load(in + 32 * b + 16)}};
    }
    for (int round = 0; round + 1 < rounds; ++round) {
        roundOfGroup<Forward, false>(state, toLow, toHigh, key + 32 * round);
    }
    roundOfGroup<Forward, true>(state, toLow, toHigh, key + 32 * (rounds - 1));
#pragma GCC unroll 4
    for (std::size_t b = 0; b < Blocks; ++b) {
        store(out + 32 * b, state[b].val[0]);
        store(out + 32 * b + 16, state[b].val[1]);
    }
}

// The keys gathered into this frame, the blocks run and wiped after as every variant's are, and the
// gathered keys wiped.
template <bool Forward>
void transformBlocks(const AES::Word* keys, int rounds, const Byte* in, Byte* out, std::size_t count) noexcept
{
    alignas(16) GatheredKeys gathered;
    gatherKeys<Forward>(keys, rounds, gathered);
    const auto* words = reinterpret_cast<const AES::Word*>(gathered.data());
    runInGroupsAndWipe({{InFlight, transformGroup<Forward, InFlight>}, {1, transformGroup<Forward, 1>}}, words, rounds,
                       in, out, count);
    secureWipe(gathered.data(), gathered.size());
}

#undef ZENTRAX_ARMCE_TARGET

} // namespace

const Variant ArmCe = {.name = "armce",
                       .needs = &processor::Features::armce,
                       .whenLacking = "this processor lacks the ARMv8 Crypto Extensions' AES instructions",
                       .whenFailing = "these AES instructions gave wrong bytes in the engine's start-up check",
                       .transforms = {.encrypt = transformBlocks<true>, .decrypt = transformBlocks<false>},
                       .expandKey = expandKeyArmCe};

} // namespace zentrax::rijndael256
