// SPDX-License-Identifier: MIT
// The 256-bit block transforms and the key expansion on byte shuffles alone, for processors with a
// vector permute but no AES instructions: SSSE3 on x86-64 (pshufb, palignr's kin) and SIMD128 in
// WebAssembly (swizzle), one source over the small set of operations defined for each below. Each
// block is two halves in two registers, columns 0 to 3 and 4 to 7, byte 4c + r of a half row r of
// column c, as in the block buffer and the schedules' words, so round keys load as they are.
//
// One round on a half: the 8-column row shift (two shuffles of each half by constant patterns, one
// keeping the bytes that stay in the half, one bringing those from the other), the S-box through the
// inversion in GF(2^4) (vectorpermute.h: every lookup is a shuffle of a 16-byte constant by a vector of
// nibbles), and MixColumns from rotations of each column by a constant shuffle. Both directions keep the
// state between rounds as their inversion takes it, so the middle rounds need no way into the field:
// encryption in the tower field's basis, taking the multiple 2 from a second output table; decryption,
// the equivalent inverse cipher, as the inverse affine map into that basis, InvMixColumns' four multiples
// each an output table that also applies that map. The round keys are carried into the same form at the
// start of each call, which costs about a round; the first and last stay as the schedules hold them.
//
// Constant time: the key, the state and the data are only ever operands of vector instructions and
// indices of shuffles, never an address or a branch condition. Every load and store goes to an address
// made of the call's pointers, the block count and the round number; every branch tests those or the
// block and key lengths. This was checked by reading the compiled objects: no instruction in this file's
// functions moves vector data to a general register or the flags (no pmovmskb, no movd or movq to a
// general register, no pextr, no ptest), and in the WebAssembly no lane extract, bitmask or scalar load
// of state. The suite keeps that check (tests/cipher/constanttime_scan.py).
#include "cipher/keyexpansion.h"
#include "cipher/rijndael256.h"
#include "cipher/vectorpermute.h"
#include "cipher/wipe.h"

#include <array>
#include <cstddef>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#else
#include <tmmintrin.h>
#endif

namespace zentrax::rijndael256 {
namespace {

// The operations, in each instruction set. lookup(table, index): byte n of the result is byte
// index[n] of table, zero where index[n] has its top bit set.
#if defined(__wasm_simd128__)
using Vec = v128_t;
#define ZENTRAX_VPERM_TARGET
#define ZENTRAX_VPERM_LOAD(p) wasm_v128_load(p)
#define ZENTRAX_VPERM_STORE(p, v) wasm_v128_store(p, v)
#define ZENTRAX_VPERM_LOAD_WORD(p) wasm_v128_load32_zero(p)
#define ZENTRAX_VPERM_STORE_WORD(p, v) wasm_v128_store32_lane(p, v, 0)
#define ZENTRAX_VPERM_XOR(a, b) wasm_v128_xor(a, b)
#define ZENTRAX_VPERM_OR(a, b) wasm_v128_or(a, b)
#define ZENTRAX_VPERM_AND(a, b) wasm_v128_and(a, b)
#define ZENTRAX_VPERM_LOOKUP(table, index) wasm_i8x16_swizzle(table, index)
#define ZENTRAX_VPERM_HIGH_NIBBLES(v, lowNibbles) wasm_u8x16_shr(v, 4)
#define ZENTRAX_VPERM_TOP_BITS(v) wasm_i8x16_lt(v, wasm_i64x2_const(0, 0))
#define ZENTRAX_VPERM_DOUBLE(v) wasm_i8x16_add(v, v)
#else
using Vec = __m128i;
#define ZENTRAX_VPERM_TARGET __attribute__((target("ssse3")))
#define ZENTRAX_VPERM_LOAD(p) _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))
#define ZENTRAX_VPERM_STORE(p, v) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v)
#define ZENTRAX_VPERM_LOAD_WORD(p) _mm_loadu_si32(p)
#define ZENTRAX_VPERM_STORE_WORD(p, v) _mm_storeu_si32(p, v)
#define ZENTRAX_VPERM_XOR(a, b) _mm_xor_si128(a, b)
#define ZENTRAX_VPERM_OR(a, b) _mm_or_si128(a, b)
#define ZENTRAX_VPERM_AND(a, b) _mm_and_si128(a, b)
#define ZENTRAX_VPERM_LOOKUP(table, index) _mm_shuffle_epi8(table, index)
#define ZENTRAX_VPERM_HIGH_NIBBLES(v, lowNibbles) _mm_and_si128(_mm_srli_epi16(v, 4), lowNibbles)
#define ZENTRAX_VPERM_TOP_BITS(v) _mm_cmpgt_epi8(_mm_setzero_si128(), v)
#define ZENTRAX_VPERM_DOUBLE(v) _mm_add_epi8(v, v)
#endif

// Two blocks in flight: the shuffles of one fill the waits of the other; four measured no faster, their
// state and the constants overfilling the sixteen registers.
constexpr std::size_t InFlight = 2;

using vperm::Table;

constexpr Table filled(Byte value) noexcept
{
    Table table{};
    table.fill(value);
    return table;
}

// Entry 4c + r: the byte of a half that row r of column c takes from the same half (Own) or from the other
// (Other) under the 8-column row shift of a direction; an entry that takes nothing from there reads zero.
constexpr Table rowShift(bool forward, bool own) noexcept
{
    Table pattern{};
    for (std::size_t c = 0; c < 4; ++c) {
        for (std::size_t r = 0; r < 4; ++r) {
            const int column = static_cast<int>(c);
            const int from = forward ? column + Offset[r] : column - Offset[r];
            const bool inHalf = from >= 0 && from < 4;
            const int at = (from + 4) % 4;
            pattern[4 * c + r] = inHalf == own ? static_cast<Byte>(4 * at + static_cast<int>(r)) : vperm::Infinity;
        }
    }
    return pattern;
}

// Entry 4c + r: byte 4c + (r + n) mod 4, so row r of every column takes row r + n.
constexpr Table columnRotation(std::size_t n) noexcept
{
    Table pattern{};
    for (std::size_t i = 0; i < 16; ++i) {
        pattern[i] = static_cast<Byte>(i / 4 * 4 + (i % 4 + n) % 4);
    }
    return pattern;
}

constexpr Table LowNibbles = filled(0x0F);
constexpr Table Affine = filled(vperm::AffineConstant);
constexpr Table TowerAffine = filled(vperm::TowerAffineConstant);
constexpr Table Reduction = filled(0x1B);
constexpr Table Rotate1 = columnRotation(1);
constexpr Table Rotate2 = columnRotation(2);
constexpr Table LastWord = {12, 13, 14, 15, 12, 13, 14, 15, 12, 13, 14, 15, 12, 13, 14, 15};
constexpr Table ForwardOwn = rowShift(true, true);
constexpr Table ForwardOther = rowShift(true, false);
constexpr Table BackwardOwn = rowShift(false, true);
constexpr Table BackwardOther = rowShift(false, false);

// The S-box steps, held to the S-box and its inverse from their definitions for every byte.
constexpr bool substitutesAsDefined() noexcept
{
    for (unsigned x = 0; x < 256; ++x) {
        const auto byte = static_cast<Byte>(x);
        const Byte sbox = vperm::affineLinear(vperm::inverse(byte, 8)) ^ vperm::AffineConstant;
        if (vperm::substitute(vperm::Forward, byte) != (sbox ^ vperm::AffineConstant) ||
            vperm::substitute(vperm::Backward, sbox) != byte || !vperm::indicesAgree(vperm::Forward, byte) ||
            !vperm::indicesAgree(vperm::Backward, sbox) || vperm::toTower(byte) != vperm::ToTower[byte] ||
            vperm::substituteInTower(vperm::ToTower[byte], false) != vperm::ToTower[sbox ^ vperm::AffineConstant] ||
            vperm::substituteInTower(vperm::ToTower[byte], true) !=
                vperm::ToTower[vperm::multiply256(sbox ^ vperm::AffineConstant, 2)]) {
            return false;
        }
        // Decryption's middle rounds, on the byte sbox as they hold it, whose inverse S-box is byte.
        const auto held = static_cast<Byte>(vperm::lookup(vperm::Backward.inLow, sbox & 15) ^
                                            vperm::lookup(vperm::Backward.inHigh, sbox >> 4));
        for (std::size_t c = 0; c < 4; ++c) {
            const Byte times = vperm::multiply256(byte, vperm::InverseMixCoefficients[c]);
            if (vperm::inverseTimes(held, c) != vperm::ToTower[vperm::InverseAffineLinear[times]]) {
                return false;
            }
        }
    }
    return true;
}
static_assert(substitutesAsDefined());

ZENTRAX_VPERM_TARGET inline Vec constant(const Table& table)
{
    return ZENTRAX_VPERM_LOAD(table.data());
}

ZENTRAX_VPERM_TARGET inline Vec lookup(const Table& table, Vec index)
{
    return ZENTRAX_VPERM_LOOKUP(constant(table), index);
}

// Twice each byte in GF(2^8): shifted left, the reduction added where the top bit was set.
ZENTRAX_VPERM_TARGET inline Vec doubled(Vec v)
{
    return ZENTRAX_VPERM_XOR(ZENTRAX_VPERM_DOUBLE(v),
                             ZENTRAX_VPERM_AND(ZENTRAX_VPERM_TOP_BITS(v), constant(Reduction)));
}

// The two shares of the inversion of every byte (vperm::invert, lane by lane).
struct Shares
{
    Vec io;
    Vec jo;
};

// Every byte of v through a way in split by nibble: entry n of low for the low nibble, of high for the high.
ZENTRAX_VPERM_TARGET inline Vec byNibbles(const Table& low, const Table& high, Vec v)
{
    const Vec lowNibbles = constant(LowNibbles);
    return ZENTRAX_VPERM_XOR(lookup(low, ZENTRAX_VPERM_AND(v, lowNibbles)),
                             lookup(high, ZENTRAX_VPERM_HIGH_NIBBLES(v, lowNibbles)));
}

// The inversion of every byte of tower, an element of the tower field.
ZENTRAX_VPERM_TARGET inline Shares invertTower(Vec tower)
{
    const Vec lowNibbles = constant(LowNibbles);
    const Vec k = ZENTRAX_VPERM_AND(tower, lowNibbles);
    const Vec i = ZENTRAX_VPERM_HIGH_NIBBLES(tower, lowNibbles);
    const Vec j = ZENTRAX_VPERM_XOR(i, k);
    const Vec ak = lookup(vperm::ScaledInverse, k);
    const Vec iak = ZENTRAX_VPERM_XOR(lookup(vperm::Inverse, i), ak);
    const Vec jak = ZENTRAX_VPERM_XOR(lookup(vperm::Inverse, j), ak);
    return {ZENTRAX_VPERM_XOR(lookup(vperm::Inverse, iak), j), ZENTRAX_VPERM_XOR(lookup(vperm::Inverse, jak), i)};
}

ZENTRAX_VPERM_TARGET inline Shares invertBytes(const vperm::DirectionTables& tables, Vec v)
{
    return invertTower(byNibbles(tables.inLow, tables.inHigh, v));
}

ZENTRAX_VPERM_TARGET inline Vec outOf(const Table& fromIo, const Table& fromJo, Shares shares)
{
    return ZENTRAX_VPERM_XOR(lookup(fromIo, shares.io), lookup(fromJo, shares.jo));
}

// MixColumns on four columns: 2 s_r + 3 s_(r+1) + s_(r+2) + s_(r+3) as 2 w_r + s_(r+1) + w_(r+2), with
// w_r = s_r + s_(r+1).
ZENTRAX_VPERM_TARGET inline Vec mixColumns(Vec s)
{
    const Vec next = ZENTRAX_VPERM_LOOKUP(s, constant(Rotate1));
    const Vec w = ZENTRAX_VPERM_XOR(s, next);
    return ZENTRAX_VPERM_XOR(ZENTRAX_VPERM_XOR(doubled(w), next), ZENTRAX_VPERM_LOOKUP(w, constant(Rotate2)));
}

// t + 4 (t + t rotated by two rows), from t and its multiple 4t: the multiple (05 00 04 00) that MixColumns
// turns into InvMixColumns.
ZENTRAX_VPERM_TARGET inline Vec preMix(Vec t, Vec fourT)
{
    return ZENTRAX_VPERM_XOR(t, ZENTRAX_VPERM_XOR(fourT, ZENTRAX_VPERM_LOOKUP(fourT, constant(Rotate2))));
}

struct Block
{
    Vec lo;
    Vec hi;
};

// The 8-column row shift (or its inverse) of a block.
template <bool Forward> ZENTRAX_VPERM_TARGET inline Block shiftRows(Block b)
{
    const Vec own = constant(Forward ? ForwardOwn : BackwardOwn);
    const Vec other = constant(Forward ? ForwardOther : BackwardOther);
    return {ZENTRAX_VPERM_OR(ZENTRAX_VPERM_LOOKUP(b.lo, own), ZENTRAX_VPERM_LOOKUP(b.hi, other)),
            ZENTRAX_VPERM_OR(ZENTRAX_VPERM_LOOKUP(b.hi, own), ZENTRAX_VPERM_LOOKUP(b.lo, other))};
}

// One round on a half already row-shifted. Encryption's state is in the tower basis until its last round,
// whose output tables leave it; its middle rounds' keys are in that basis too, each plus the S-box's
// constant, which MixColumns (of the constant in every byte: the constant again) leaves as it is. In the
// basis, MixColumns is 2 w_r + s_(r+1) + w_(r+2) as in mixColumns, with 2 w_r from the tables' multiples.
template <bool Forward, bool Last> ZENTRAX_VPERM_TARGET inline Vec roundOfHalf(Vec half, Vec key)
{
    if constexpr (Forward && Last) {
        const Vec s = outOf(vperm::Forward.outIo, vperm::Forward.outJo, invertTower(half));
        return ZENTRAX_VPERM_XOR(ZENTRAX_VPERM_XOR(s, constant(Affine)), key);
    } else if constexpr (Forward) {
        const Shares shares = invertTower(half);
        const Vec s = outOf(vperm::Tower.outIo, vperm::Tower.outJo, shares);
        const Vec twice = outOf(vperm::Tower.outIoTimes, vperm::Tower.outJoTimes, shares);
        const Vec next = ZENTRAX_VPERM_LOOKUP(s, constant(Rotate1));
        const Vec w = ZENTRAX_VPERM_XOR(s, next);
        const Vec twiceW = ZENTRAX_VPERM_XOR(twice, ZENTRAX_VPERM_LOOKUP(twice, constant(Rotate1)));
        return ZENTRAX_VPERM_XOR(ZENTRAX_VPERM_XOR(twiceW, next),
                                 ZENTRAX_VPERM_XOR(ZENTRAX_VPERM_LOOKUP(w, constant(Rotate2)), key));
    } else if constexpr (Last) {
        return ZENTRAX_VPERM_XOR(outOf(vperm::Backward.outIo, vperm::Backward.outJo, invertTower(half)), key);
    } else {
        // Row r takes 0E times row r, 0B times row r + 1, 0D times row r + 2 and 09 times row r + 3, each
        // already through the way in: rotated into place as t0 + rot(t1 + rot(t2 + rot(t3))).
        const Shares shares = invertTower(half);
        const auto times = [&shares](std::size_t c) {
            return outOf(vperm::InverseMix.outIo[c], vperm::InverseMix.outJo[c], shares);
        };
        const Vec rotate = constant(Rotate1);
        Vec sum = times(3);
        sum = ZENTRAX_VPERM_XOR(times(2), ZENTRAX_VPERM_LOOKUP(sum, rotate));
        sum = ZENTRAX_VPERM_XOR(times(1), ZENTRAX_VPERM_LOOKUP(sum, rotate));
        return ZENTRAX_VPERM_XOR(ZENTRAX_VPERM_XOR(times(0), ZENTRAX_VPERM_LOOKUP(sum, rotate)), key);
    }
}

template <bool Forward, bool Last, std::size_t Blocks>
ZENTRAX_VPERM_TARGET inline void roundOfGroup(Block (&blocks)[Blocks], const AES::Word* key)
{
    const Vec keyLo = ZENTRAX_VPERM_LOAD(key);
    const Vec keyHi = ZENTRAX_VPERM_LOAD(key + 4);
#pragma GCC unroll 4
    for (std::size_t b = 0; b < Blocks; ++b) {
        const Block shifted = shiftRows<Forward>(blocks[b]);
        blocks[b] = {roundOfHalf<Forward, Last>(shifted.lo, keyLo), roundOfHalf<Forward, Last>(shifted.hi, keyHi)};
    }
}

template <bool Forward, std::size_t Blocks>
ZENTRAX_VPERM_TARGET void transformGroup(const AES::Word* keys, int rounds, const Byte* in, Byte* out) noexcept
{
    Block blocks[Blocks];
    const Vec whiteLo = ZENTRAX_VPERM_LOAD(keys);
    const Vec whiteHi = ZENTRAX_VPERM_LOAD(keys + 4);
#pragma GCC unroll 4
    for (std::size_t b = 0; b < Blocks; ++b) {
        blocks[b] = {ZENTRAX_VPERM_XOR(ZENTRAX_VPERM_LOAD(in + 32 * b), whiteLo),
                     ZENTRAX_VPERM_XOR(ZENTRAX_VPERM_LOAD(in + 32 * b + 16), whiteHi)};
        const Table& low = Forward ? vperm::Forward.inLow : vperm::Backward.inLow;
        const Table& high = Forward ? vperm::Forward.inHigh : vperm::Backward.inHigh;
        blocks[b] = {byNibbles(low, high, blocks[b].lo), byNibbles(low, high, blocks[b].hi)};
    }
    for (int round = 1; round < rounds; ++round) {
        roundOfGroup<Forward, false>(blocks, keys + 8 * round);
    }
    roundOfGroup<Forward, true>(blocks, keys + 8 * rounds);
#pragma GCC unroll 4
    for (std::size_t b = 0; b < Blocks; ++b) {
        ZENTRAX_VPERM_STORE(out + 32 * b, blocks[b].lo);
        ZENTRAX_VPERM_STORE(out + 32 * b + 16, blocks[b].hi);
    }
}

// The round keys as a direction's rounds take them: the first and the last as they are, the middle ones
// the way the rounds hold their state. Encryption's: carried into the tower basis, each plus the S-box's
// constant there. Decryption's: through its way in, as the state it is added to.
template <bool Forward>
ZENTRAX_VPERM_TARGET void convertKeys(const AES::Word* keys, int rounds, AES::Word* converted) noexcept
{
    for (int word = 0; word < 8 * (rounds + 1); word += 4) {
        const Vec four = ZENTRAX_VPERM_LOAD(keys + word);
        const bool middle = word >= 8 && word < 8 * rounds;
        const Vec held = Forward ? ZENTRAX_VPERM_XOR(byNibbles(vperm::Forward.inLow, vperm::Forward.inHigh, four),
                                                     constant(TowerAffine))
                                 : byNibbles(vperm::Backward.inLow, vperm::Backward.inHigh, four);
        ZENTRAX_VPERM_STORE(converted + word, middle ? held : four);
    }
}

// The converted keys live in this call's frame, below the caller's, where burnStack wipes them with the
// rounds' spills; they are wiped here too, as soon as the rounds are done.
template <bool Forward>
[[gnu::noinline]] void runConverted(const AES::Word* keys, int rounds, const Byte* in, Byte* out,
                                    std::size_t count) noexcept
{
    alignas(16) std::array<AES::Word, 8 * 15> converted;
    convertKeys<Forward>(keys, rounds, converted.data());
    runInGroups({{InFlight, transformGroup<Forward, InFlight>}, {1, transformGroup<Forward, 1>}}, converted.data(),
                rounds, in, out, count);
    secureWipe(converted.data(), sizeof(converted));
}

template <bool Forward>
void transformBlocks(const AES::Word* keys, int rounds, const Byte* in, Byte* out, std::size_t count) noexcept
{
    runConverted<Forward>(keys, rounds, in, out, count);
    burnStack();
    clearVectorRegisters();
}

// The S-box on each byte of w.
ZENTRAX_VPERM_TARGET inline Vec substituted(Vec w)
{
    return ZENTRAX_VPERM_XOR(outOf(vperm::Forward.outIo, vperm::Forward.outJo, invertBytes(vperm::Forward, w)),
                             constant(Affine));
}

// InvMixColumns on four columns: MixColumns after the multiple (05 00 04 00), its 4 by doubling twice.
ZENTRAX_VPERM_TARGET inline Vec invMixColumns(Vec columns)
{
    const Vec fourTimes = doubled(doubled(columns));
    return mixColumns(preMix(columns, fourTimes));
}

// As keyexpansion_aesni.cpp's expansion, word by word in lane 0 of a register, the substitution on the
// shuffles. The branches depend on nb, nk and the word's position alone.
[[gnu::noinline]] ZENTRAX_VPERM_TARGET void
expand(const AES::Word* key, int nb, int nk, const AES::Word* roundConstants, AES::Word* enc, AES::Word* dec) noexcept
{
    const auto columns = static_cast<std::size_t>(nb);
    const auto keyWords = static_cast<std::size_t>(nk);
    const auto rounds = static_cast<std::size_t>(nb > nk ? nb : nk) + 6;
    const std::size_t n = columns * (rounds + 1);

    // The key's nk words as the four from word 0 and the four up to word nk - 1, whole vectors only (a loop
    // of words would let the compiler move them through scalar registers); the last word to lane 0.
    const Vec lastFour = ZENTRAX_VPERM_LOAD(key + keyWords - 4);
    ZENTRAX_VPERM_STORE(enc, ZENTRAX_VPERM_LOAD(key));
    ZENTRAX_VPERM_STORE(enc + keyWords - 4, lastFour);
    Vec last = ZENTRAX_VPERM_LOOKUP(lastFour, constant(LastWord));
    // Word j from word j - 1 and word j - nk: the first of each group of nk rotated by a byte (lane 1 to
    // lane 0), substituted and given its round constant, word 4 of a group of more than six substituted.
    std::size_t inGroup = 0;
    for (std::size_t j = keyWords, group = 0; j < n; ++j) {
        if (inGroup == 0) {
            last = ZENTRAX_VPERM_XOR(substituted(ZENTRAX_VPERM_LOOKUP(last, constant(Rotate1))),
                                     ZENTRAX_VPERM_LOAD_WORD(roundConstants + group));
            ++group;
        } else if (keyWords > 6 && inGroup == 4) {
            last = substituted(last);
        }
        last = ZENTRAX_VPERM_XOR(last, ZENTRAX_VPERM_LOAD_WORD(enc + j - keyWords));
        ZENTRAX_VPERM_STORE_WORD(enc + j, last);
        inGroup = inGroup + 1 == keyWords ? 0 : inGroup + 1;
    }

    // Round key r of the inverse cipher is forward round key Nr - r, the middle ones through InvMixColumns,
    // four columns at once: the four from word 0 and the four up to word nb - 1, which for nb below 8
    // overlap and write the words in both twice, the same each time.
    for (std::size_t r = 0; r <= rounds; ++r) {
        const AES::Word* from = enc + columns * (rounds - r);
        AES::Word* to = dec + columns * r;
        for (const std::size_t at : {std::size_t{0}, columns - 4}) {
            const Vec four = ZENTRAX_VPERM_LOAD(from + at);
            ZENTRAX_VPERM_STORE(to + at, r == 0 || r == rounds ? four : invMixColumns(four));
        }
    }
}

} // namespace

void expandKeyVperm(const AES::Word* key, int nb, int nk, const AES::Word* roundConstants, AES::Word* enc,
                    AES::Word* dec) noexcept
{
    expand(key, nb, nk, roundConstants, enc, dec);
    burnStack();
    clearVectorRegisters();
}

const Variant Vperm = {.name = "vperm",
                       .needs = &processor::Features::vectorPermute,
                       .whenLacking = "this processor lacks SSSE3's byte shuffles",
                       .whenFailing = "this processor's byte shuffles gave wrong bytes in the engine's start-up check",
                       .transforms = {.encrypt = transformBlocks<true>, .decrypt = transformBlocks<false>},
                       .expandKey = expandKeyVperm};

} // namespace zentrax::rijndael256
