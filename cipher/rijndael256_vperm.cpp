// SPDX-License-Identifier: MIT
// The 256-bit block transforms and the key expansion on byte shuffles alone, for processors with a
// vector permute but no AES instructions: SSSE3 on x86-64 (pshufb, palignr) and SIMD128 in WebAssembly
// (swizzle, shuffle), one source over the small set of operations defined for each below. The rounds
// hold each block row by row in two registers, rows 0 and 1 in one and rows 2 and 3 in the other, row r
// of column c at byte 8 (r mod 2) + c; a block is turned into that form when it is loaded and back when
// it is stored (a shuffle per half and a word interleave), and the round keys once a call.
//
// One round on a block: the 8-column row shift, with offsets 0, 1, 3 and 4, stays within each row, so it
// is one shuffle of each register by a constant pattern; the S-box through the inversion in GF(2^4)
// (vectorpermute.h: every lookup is a shuffle of a 16-byte constant by a vector of nibbles); and
// MixColumns, which adds rows of the same column: taking every row one row on is one alignment of the two
// registers' halves each, two rows on is the other register. Both directions keep the state between
// rounds as their inversion takes it, so the middle rounds need no way into the field: encryption in the
// tower field's basis, taking the multiple 2 from a second output table; decryption, the equivalent
// inverse cipher, as the inverse affine map into that basis, InvMixColumns' four multiples each an output
// table that also applies that map. The round keys are carried into the same form at the start of each
// call, which costs about a round; the first stays as the schedules hold it, the last takes the S-box's
// constant for encryption.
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
// index[n] of table, zero where index[n] has its top bit set. ALIGN_HALVES(a, b): the upper eight bytes
// of a, then the lower eight of b. The word interleaves: words 0, 1 (LOW) or 2, 3 (HIGH) of a and b
// alternately; EVEN_WORDS and ODD_WORDS: words 0 and 2 (1 and 3) of a, then the same of b.
#if defined(__wasm_simd128__)
using Vec = v128_t;
#define ZENTRAX_VPERM_TARGET
#define ZENTRAX_VPERM_INLINE [[gnu::always_inline]] inline
#define ZENTRAX_VPERM_LOAD(p) wasm_v128_load(p)
#define ZENTRAX_VPERM_STORE(p, v) wasm_v128_store(p, v)
#define ZENTRAX_VPERM_LOAD_WORD(p) wasm_v128_load32_zero(p)
#define ZENTRAX_VPERM_STORE_WORD(p, v) wasm_v128_store32_lane(p, v, 0)
#define ZENTRAX_VPERM_XOR(a, b) wasm_v128_xor(a, b)
#define ZENTRAX_VPERM_AND(a, b) wasm_v128_and(a, b)
#define ZENTRAX_VPERM_LOOKUP(table, index) wasm_i8x16_swizzle(table, index)
#define ZENTRAX_VPERM_HIGH_NIBBLES(v, lowNibbles) wasm_v128_and(wasm_u16x8_shr(v, 4), lowNibbles)
#define ZENTRAX_VPERM_TOP_BITS(v) wasm_i8x16_lt(v, wasm_i64x2_const(0, 0))
#define ZENTRAX_VPERM_DOUBLE(v) wasm_i8x16_add(v, v)
#define ZENTRAX_VPERM_ALIGN_HALVES(a, b)                                                                               \
    wasm_i8x16_shuffle(a, b, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23)
#define ZENTRAX_VPERM_INTERLEAVE_LOW_WORDS(a, b) wasm_i32x4_shuffle(a, b, 0, 4, 1, 5)
#define ZENTRAX_VPERM_INTERLEAVE_HIGH_WORDS(a, b) wasm_i32x4_shuffle(a, b, 2, 6, 3, 7)
#define ZENTRAX_VPERM_EVEN_WORDS(a, b) wasm_i32x4_shuffle(a, b, 0, 2, 4, 6)
#define ZENTRAX_VPERM_ODD_WORDS(a, b) wasm_i32x4_shuffle(a, b, 1, 3, 5, 7)
#else
using Vec = __m128i;
#define ZENTRAX_VPERM_TARGET __attribute__((target("ssse3")))
#define ZENTRAX_VPERM_INLINE [[gnu::always_inline]] __attribute__((target("ssse3"))) inline
#define ZENTRAX_VPERM_LOAD(p) _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))
#define ZENTRAX_VPERM_STORE(p, v) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v)
#define ZENTRAX_VPERM_LOAD_WORD(p) _mm_loadu_si32(p)
#define ZENTRAX_VPERM_STORE_WORD(p, v) _mm_storeu_si32(p, v)
#define ZENTRAX_VPERM_XOR(a, b) _mm_xor_si128(a, b)
#define ZENTRAX_VPERM_AND(a, b) _mm_and_si128(a, b)
#define ZENTRAX_VPERM_LOOKUP(table, index) _mm_shuffle_epi8(table, index)
#define ZENTRAX_VPERM_HIGH_NIBBLES(v, lowNibbles) _mm_and_si128(_mm_srli_epi16(v, 4), lowNibbles)
#define ZENTRAX_VPERM_TOP_BITS(v) _mm_cmpgt_epi8(_mm_setzero_si128(), v)
#define ZENTRAX_VPERM_DOUBLE(v) _mm_add_epi8(v, v)
#define ZENTRAX_VPERM_ALIGN_HALVES(a, b) _mm_alignr_epi8(b, a, 8)
#define ZENTRAX_VPERM_INTERLEAVE_LOW_WORDS(a, b) _mm_unpacklo_epi32(a, b)
#define ZENTRAX_VPERM_INTERLEAVE_HIGH_WORDS(a, b) _mm_unpackhi_epi32(a, b)
#define ZENTRAX_VPERM_EVEN_WORDS(a, b)                                                                                 \
    _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0)))
#define ZENTRAX_VPERM_ODD_WORDS(a, b)                                                                                  \
    _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(3, 1, 3, 1)))
#endif

// Four blocks in flight: a round's steps on one block wait on each other (the inversion, the output
// tables, then MixColumns across the block's two registers), and the other blocks' steps fill those waits.
// Measured at 1 MiB: two in flight took 1.2 times as long as four; three and eight as long as four.
constexpr std::size_t InFlight = 4;

using vperm::Table;

constexpr Table filled(Byte value) noexcept
{
    Table table{};
    table.fill(value);
    return table;
}

// Entry 8r' + c of the register holding rows 2h and 2h + 1 (r' = 0, 1 for those rows): the byte the
// 8-column row shift of a direction brings there, row r of column c + Offset[r] (forward) or c - Offset[r],
// modulo 8, from the same row of the same register.
constexpr Table rowShift(bool forward, std::size_t h) noexcept
{
    Table pattern{};
    for (std::size_t inRegister = 0; inRegister < 2; ++inRegister) {
        const int offset = Offset[2 * h + inRegister];
        for (int c = 0; c < 8; ++c) {
            const auto from = static_cast<std::size_t>(((forward ? c + offset : c - offset) + 8) % 8);
            pattern[8 * inRegister + static_cast<std::size_t>(c)] = static_cast<Byte>(8 * inRegister + from);
        }
    }
    return pattern;
}

// Entry 4r + c: byte 4c + r, the four columns of a half as its four rows (and back: the pattern is its own
// inverse).
constexpr Table transposition() noexcept
{
    Table pattern{};
    for (std::size_t r = 0; r < 4; ++r) {
        for (std::size_t c = 0; c < 4; ++c) {
            pattern[4 * r + c] = static_cast<Byte>(4 * c + r);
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
constexpr Table Transposition = transposition();
constexpr std::array<Table, 2> ForwardShift = {rowShift(true, 0), rowShift(true, 1)};
constexpr std::array<Table, 2> BackwardShift = {rowShift(false, 0), rowShift(false, 1)};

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

ZENTRAX_VPERM_INLINE Vec constant(const Table& table)
{
    return ZENTRAX_VPERM_LOAD(table.data());
}

ZENTRAX_VPERM_INLINE Vec lookup(const Table& table, Vec index)
{
    return ZENTRAX_VPERM_LOOKUP(constant(table), index);
}

// Twice each byte in GF(2^8): shifted left, the reduction added where the top bit was set.
ZENTRAX_VPERM_INLINE Vec doubled(Vec v)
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
ZENTRAX_VPERM_INLINE Vec byNibbles(const Table& low, const Table& high, Vec v)
{
    const Vec lowNibbles = constant(LowNibbles);
    return ZENTRAX_VPERM_XOR(lookup(low, ZENTRAX_VPERM_AND(v, lowNibbles)),
                             lookup(high, ZENTRAX_VPERM_HIGH_NIBBLES(v, lowNibbles)));
}

// The inversion of every byte of tower, an element of the tower field.
ZENTRAX_VPERM_INLINE Shares invertTower(Vec tower)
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

ZENTRAX_VPERM_INLINE Shares invertBytes(const vperm::DirectionTables& tables, Vec v)
{
    return invertTower(byNibbles(tables.inLow, tables.inHigh, v));
}

ZENTRAX_VPERM_INLINE Vec outOf(const Table& fromIo, const Table& fromJo, Shares shares)
{
    return ZENTRAX_VPERM_XOR(lookup(fromIo, shares.io), lookup(fromJo, shares.jo));
}

// MixColumns on four columns held column by column (the key expansion's form): 2 s_r + 3 s_(r+1) +
// s_(r+2) + s_(r+3) as 2 w_r + s_(r+1) + w_(r+2), with w_r = s_r + s_(r+1).
ZENTRAX_VPERM_INLINE Vec mixColumns(Vec s)
{
    const Vec next = ZENTRAX_VPERM_LOOKUP(s, constant(Rotate1));
    const Vec w = ZENTRAX_VPERM_XOR(s, next);
    return ZENTRAX_VPERM_XOR(ZENTRAX_VPERM_XOR(doubled(w), next), ZENTRAX_VPERM_LOOKUP(w, constant(Rotate2)));
}

// t + 4 (t + t rotated by two rows), from t and its multiple 4t: the multiple (05 00 04 00) that MixColumns
// turns into InvMixColumns.
ZENTRAX_VPERM_INLINE Vec preMix(Vec t, Vec fourT)
{
    return ZENTRAX_VPERM_XOR(t, ZENTRAX_VPERM_XOR(fourT, ZENTRAX_VPERM_LOOKUP(fourT, constant(Rotate2))));
}

// A block as the rounds hold it, row by row: rows 0 and 1 in top, rows 2 and 3 in bottom, row r of column
// c at byte 8 (r mod 2) + c.
struct Rows
{
    Vec top;
    Vec bottom;
};

// A block or round key from the buffer's order (columns 0 to 3, then 4 to 7, byte 4c + r row r of column
// c) into rows: each half's four columns turned into its four rows, then the words of the two halves
// interleaved, row r of columns 0 to 3 beside row r of columns 4 to 7.
ZENTRAX_VPERM_INLINE Rows toRows(Vec low, Vec high)
{
    const Vec transposition = constant(Transposition);
    const Vec lowRows = ZENTRAX_VPERM_LOOKUP(low, transposition);
    const Vec highRows = ZENTRAX_VPERM_LOOKUP(high, transposition);
    return {ZENTRAX_VPERM_INTERLEAVE_LOW_WORDS(lowRows, highRows),
            ZENTRAX_VPERM_INTERLEAVE_HIGH_WORDS(lowRows, highRows)};
}

// And back, into the buffer at out.
ZENTRAX_VPERM_INLINE void storeRows(Rows rows, Byte* out)
{
    const Vec transposition = constant(Transposition);
    const Vec lowRows = ZENTRAX_VPERM_EVEN_WORDS(rows.top, rows.bottom);
    const Vec highRows = ZENTRAX_VPERM_ODD_WORDS(rows.top, rows.bottom);
    ZENTRAX_VPERM_STORE(out, ZENTRAX_VPERM_LOOKUP(lowRows, transposition));
    ZENTRAX_VPERM_STORE(out + 16, ZENTRAX_VPERM_LOOKUP(highRows, transposition));
}

// Every row taken n rows on: row r of the result is row r + n (mod 4). One row on, the pair of rows from
// the upper half of one register and the lower half of the other; two on, the registers exchanged.
ZENTRAX_VPERM_INLINE Rows oneRowOn(Rows s)
{
    return {ZENTRAX_VPERM_ALIGN_HALVES(s.top, s.bottom), ZENTRAX_VPERM_ALIGN_HALVES(s.bottom, s.top)};
}

// The output table of InvMixColumns' coefficient c (vperm::InverseMix) on both registers' shares.
ZENTRAX_VPERM_INLINE Rows inverseMixTimes(std::size_t c, Shares top, Shares bottom)
{
    return {outOf(vperm::InverseMix.outIo[c], vperm::InverseMix.outJo[c], top),
            outOf(vperm::InverseMix.outIo[c], vperm::InverseMix.outJo[c], bottom)};
}

// One round of a block (the row shift included) from its inversion on: Shares of the row-shifted top and
// bottom. Encryption's state is in the tower basis until its last round, whose output tables leave it; its
// middle rounds' keys are in that basis too, each plus the S-box's constant, which MixColumns (of the
// constant in every byte: the constant again) leaves as it is, and the last round key holds the constant
// too. In the basis, MixColumns takes 2s from the tables' multiples; s two rows on is the other register.
template <bool Forward, bool Last> ZENTRAX_VPERM_INLINE Rows roundOfRows(Rows state, Rows key)
{
    const std::array<Table, 2>& shift = Forward ? ForwardShift : BackwardShift;
    const Shares top = invertTower(ZENTRAX_VPERM_LOOKUP(state.top, constant(shift[0])));
    const Shares bottom = invertTower(ZENTRAX_VPERM_LOOKUP(state.bottom, constant(shift[1])));
    if constexpr (Last) {
        const vperm::DirectionTables& tables = Forward ? vperm::Forward : vperm::Backward;
        return {ZENTRAX_VPERM_XOR(outOf(tables.outIo, tables.outJo, top), key.top),
                ZENTRAX_VPERM_XOR(outOf(tables.outIo, tables.outJo, bottom), key.bottom)};
    } else if constexpr (Forward) {
        const Rows s = {outOf(vperm::Tower.outIo, vperm::Tower.outJo, top),
                        outOf(vperm::Tower.outIo, vperm::Tower.outJo, bottom)};
        // e = 2s + s two rows on, p = e + s; then e + p one row on = 2 s_r + 3 s_(r+1) + s_(r+2) + s_(r+3).
        const Rows e = {ZENTRAX_VPERM_XOR(outOf(vperm::Tower.outIoTimes, vperm::Tower.outJoTimes, top), s.bottom),
                        ZENTRAX_VPERM_XOR(outOf(vperm::Tower.outIoTimes, vperm::Tower.outJoTimes, bottom), s.top)};
        const Rows p = oneRowOn({ZENTRAX_VPERM_XOR(e.top, s.top), ZENTRAX_VPERM_XOR(e.bottom, s.bottom)});
        return {ZENTRAX_VPERM_XOR(ZENTRAX_VPERM_XOR(e.top, p.top), key.top),
                ZENTRAX_VPERM_XOR(ZENTRAX_VPERM_XOR(e.bottom, p.bottom), key.bottom)};
    } else {
        // Row r takes t_0 of row r + t_1 of row r + 1 + t_2 of row r + 2 + t_3 of row r + 3 (t_c the
        // output table of InvMixColumns' coefficient c, already through the way in): t_0 + the exchange of
        // t_2 + one row on of (t_1 + the exchange of t_3).
        const Rows t3 = inverseMixTimes(3, top, bottom);
        const Rows t1 = inverseMixTimes(1, top, bottom);
        const Rows odd = oneRowOn({ZENTRAX_VPERM_XOR(t1.top, t3.bottom), ZENTRAX_VPERM_XOR(t1.bottom, t3.top)});
        const Rows t2 = inverseMixTimes(2, top, bottom);
        const Rows t0 = inverseMixTimes(0, top, bottom);
        return {ZENTRAX_VPERM_XOR(ZENTRAX_VPERM_XOR(t0.top, t2.bottom), ZENTRAX_VPERM_XOR(odd.top, key.top)),
                ZENTRAX_VPERM_XOR(ZENTRAX_VPERM_XOR(t0.bottom, t2.top), ZENTRAX_VPERM_XOR(odd.bottom, key.bottom))};
    }
}

// The round keys as the rounds take them: row by row, two registers a key.
ZENTRAX_VPERM_INLINE Rows keyOf(const AES::Word* keys, int round)
{
    return {ZENTRAX_VPERM_LOAD(keys + 8 * round), ZENTRAX_VPERM_LOAD(keys + 8 * round + 4)};
}

template <bool Forward, std::size_t Blocks>
ZENTRAX_VPERM_TARGET void transformGroup(const AES::Word* keys, int rounds, const Byte* in, Byte* out) noexcept
{
    Rows blocks[Blocks];
    const Rows white = keyOf(keys, 0);
    const vperm::DirectionTables& tables = Forward ? vperm::Forward : vperm::Backward;
#pragma GCC unroll 4
    for (std::size_t b = 0; b < Blocks; ++b) {
        const Rows rows = toRows(ZENTRAX_VPERM_LOAD(in + 32 * b), ZENTRAX_VPERM_LOAD(in + 32 * b + 16));
        blocks[b] = {byNibbles(tables.inLow, tables.inHigh, ZENTRAX_VPERM_XOR(rows.top, white.top)),
                     byNibbles(tables.inLow, tables.inHigh, ZENTRAX_VPERM_XOR(rows.bottom, white.bottom))};
    }
    for (int round = 1; round < rounds; ++round) {
        const Rows key = keyOf(keys, round);
#pragma GCC unroll 4
        for (std::size_t b = 0; b < Blocks; ++b) {
            blocks[b] = roundOfRows<Forward, false>(blocks[b], key);
        }
    }
    const Rows last = keyOf(keys, rounds);
#pragma GCC unroll 4
    for (std::size_t b = 0; b < Blocks; ++b) {
        storeRows(roundOfRows<Forward, true>(blocks[b], last), out + 32 * b);
    }
}

// The round keys as a direction's rounds take them, row by row: the first as it is; the middle ones the
// way the rounds hold their state; encryption's last plus the S-box's constant, which its last round's
// output tables leave out. Encryption's middle keys: carried into the tower basis, each plus the S-box's
// constant there. Decryption's: through its way in, as the state it is added to.
template <bool Forward>
ZENTRAX_VPERM_TARGET void convertKeys(const AES::Word* keys, int rounds, AES::Word* converted) noexcept
{
    for (int round = 0; round <= rounds; ++round) {
        const Rows rows = toRows(ZENTRAX_VPERM_LOAD(keys + 8 * round), ZENTRAX_VPERM_LOAD(keys + 8 * round + 4));
        Vec halves[2] = {rows.top, rows.bottom};
        for (Vec& half : halves) {
            const Vec held = Forward ? ZENTRAX_VPERM_XOR(byNibbles(vperm::Forward.inLow, vperm::Forward.inHigh, half),
                                                         constant(TowerAffine))
                                     : byNibbles(vperm::Backward.inLow, vperm::Backward.inHigh, half);
            const Vec last = Forward ? ZENTRAX_VPERM_XOR(half, constant(Affine)) : half;
            half = round == 0 ? half : round == rounds ? last : held;
        }
        ZENTRAX_VPERM_STORE(converted + 8 * round, halves[0]);
        ZENTRAX_VPERM_STORE(converted + 8 * round + 4, halves[1]);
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
ZENTRAX_VPERM_INLINE Vec substituted(Vec w)
{
    return ZENTRAX_VPERM_XOR(outOf(vperm::Forward.outIo, vperm::Forward.outJo, invertBytes(vperm::Forward, w)),
                             constant(Affine));
}

// InvMixColumns on four columns: MixColumns after the multiple (05 00 04 00), its 4 by doubling twice.
ZENTRAX_VPERM_INLINE Vec invMixColumns(Vec columns)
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
