// SPDX-License-Identifier: MIT
// The engine's paths as rows of one table (engine.cpp): each hardware variant file exports its row, the
// contract every variant's block transforms keep, and the byte patterns that build the 8-column round
// from 128-bit AES round instructions. Internal to the engine.
#pragma once

#include "cipher/aes.h"
#include "cipher/bytearray.h"
#include "cipher/engine.h"
#include "cipher/keyexpansion.h"
#include "cipher/processor.h"
#include "cipher/wipe.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace zentrax::rijndael256 {

// Transforms count 32-byte blocks, read from in and written to out, through rounds rounds. in and out
// may be the same place; otherwise the two ranges must not overlap. keys holds 8 * (rounds + 1) words,
// round key i being words 8i to 8i + 7, exactly as AES::gkey(8, nk, ...) leaves its schedules:
// EncKeySchedule for encryption, DecKeySchedule (the equivalent inverse cipher's) for decryption.
// A variant must give the bytes of the table-driven rounds, touch no memory and take no branch that
// depends on a key, state or data byte, and never fail.
using BlocksFunction = void (*)(const AES::Word* keys, int rounds, const Byte* in, Byte* out,
                                std::size_t count) noexcept;

// The 256-bit block transforms of a path, one a direction.
struct Transforms
{
    BlocksFunction encrypt = nullptr;
    BlocksFunction decrypt = nullptr;
};

// One row of the table of paths: everything the engine knows of a path. Rows are filled by designated
// initialisers, so a field a row leaves out is null and means "as on the table path".
struct Variant
{
    std::string_view name{}; // as ZENTRAX_ENGINE spells it
    // The feature the processor must report for the path to run (processor.h); null: every processor.
    bool processor::Features::*needs = nullptr;
    // The ends of the sentences saying why the path is not offered: the processor lacks that feature, or
    // the path gave other bytes than the tables in the engine's start-up check.
    std::string_view whenLacking{};
    std::string_view whenFailing{};
    // Null on the table path, whose rounds are the AES object's own.
    Transforms transforms{};
    // The key expansion on the path's instructions (keyexpansion.h), for keys of every length; null: the
    // AES object's own, on the tables.
    KeyExpansionFunction expandKey = nullptr;
    // The path that runs a lone block faster than this one, when it is offered; empty: this one.
    std::optional<engine::Path> loneBlock{};
};

// One variant per file, each compiled only for the processors it is written for (see CMakeLists.txt).
extern const Variant Vperm; // byte shuffles, SSSE3 or SIMD128: rijndael256_vperm.cpp
extern const Variant AesNi; // 128-bit AES-NI with SSSE3 and SSE4.1: rijndael256_aesni.cpp
extern const Variant Vaes;  // 256-bit VAES with AVX2: rijndael256_vaes.cpp
extern const Variant ArmCe; // the ARMv8 Crypto Extensions: rijndael256_armce.cpp

// The row of path. Plain data, built before the program runs: asking it starts nothing.
[[nodiscard]] const Variant& variantOf(engine::Path path) noexcept;

// A variant's unit of work: blocks blocks at once, in flight together, from in to out.
using GroupFunction = void (*)(const AES::Word* keys, int rounds, const Byte* in, Byte* out) noexcept;
struct Group
{
    std::size_t blocks;
    GroupFunction run;
};

// Runs count blocks through groups, in the order given, as many of each as fit; the last group takes
// one block, so every block is run.
inline void runInGroups(std::initializer_list<Group> groups, const AES::Word* keys, int rounds, const Byte* in,
                        Byte* out, std::size_t count) noexcept
{
    std::size_t done = 0;
    for (const Group& group : groups) {
        for (; count - done >= group.blocks; done += group.blocks) {
            group.run(keys, rounds, in + 32 * done, out + 32 * done);
        }
    }
}

// What a variant's rounds leave behind: the compiler keeps state and round keys in vector registers and
// spills some of them to the stack, below the frame of the call that runs the rounds. A variant runs its
// rounds in a call of their own, then calls burnStack and clears the vector registers before it
// returns. StackBurn bounds how far below its caller that call of the rounds goes, its frames and
// spills included (measured: 448 bytes, and about 2.2 KiB under AddressSanitizer, whose frames are
// larger); the residue test checks it on every path.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::size_t StackBurn = 4096;
#else
inline constexpr std::size_t StackBurn = 1024;
#endif

// Zeroes the StackBurn bytes of stack just below its caller's frame, where the frames of the call made
// before it lay. Not inlined, so that its array lies there, and not instrumented, so that nothing but the
// array lies there.
[[gnu::noinline, gnu::no_sanitize_address]] inline void burnStack() noexcept
{
    std::array<Byte, StackBurn> area;
    secureWipe(area.data(), area.size());
}

// The rounds of a call run in a call of their own.
[[gnu::noinline]] inline void runRounds(std::initializer_list<Group> groups, const AES::Word* keys, int rounds,
                                        const Byte* in, Byte* out, std::size_t count) noexcept
{
    runInGroups(groups, keys, rounds, in, out, count);
}

// runInGroups, then the stack the rounds used and the 128-bit vector registers wiped: a variant's
// transforms leave nothing of the key or the state behind (a variant on 256-bit registers clears their
// upper halves too).
inline void runInGroupsAndWipe(std::initializer_list<Group> groups, const AES::Word* keys, int rounds, const Byte* in,
                               Byte* out, std::size_t count) noexcept
{
    runRounds(groups, keys, rounds, in, out, count);
    burnStack();
    clearVectorRegisters();
}

// A key expansion on a variant's instructions (expand, never inlined), run as the rounds are: its frame
// (the registers it saved included) and the vector registers are cleared before the key set-up goes on.
inline void expandAndWipe(KeyExpansionFunction expand, const AES::Word* key, int nb, int nk,
                          const AES::Word* roundConstants, AES::Word* enc, AES::Word* dec) noexcept
{
    expand(key, nb, nk, roundConstants, enc, dec);
    burnStack();
    clearVectorRegisters();
}

// Implementation notes: the 8-column round from two 4-column rounds.
// An AES round instruction works on a 128-bit half of the state (4 columns): it shifts row r by r
// columns within the half, substitutes, mixes the columns and adds a round key. The 8-column round
// shifts row r by Offset[r] = 0, 1, 3, 4 columns across the whole state. Output column j of the low
// half (columns 0 to 3) takes row r from column j + Offset[r]: from the low half when that is below 4,
// else from the high half. Output column 4 + j takes row r from column 4 + j + Offset[r] (mod 8), which
// lies in the other half, at the same position (j + Offset[r]) mod 4 within it. So one byte blend of the
// two halves gathers every byte the low output half needs, and the complementary blend every byte the
// high output half needs, each at position (j + Offset[r]) mod 4 of row r. A byte shuffle then moves the
// byte for column j to column (j + r) mod 4, where the instruction's own row shift will fetch it.
// Decryption mirrors this with the inverse shifts (row r of column j from column j - Offset[r]); its
// instruction also shifts, substitutes and mixes inversely, which with the round keys of DecKeySchedule
// is exactly the equivalent inverse cipher of the table-driven rounds. Byte 4c + r of a half is row r of
// column c, as in the block buffer, and the schedules' words sit in memory in that same byte order on
// a little-endian processor, so every round key loads as it is.
inline constexpr std::array<int, 4> Offset = {0, 1, 3, 4};

// Entry 4c + r: all ones where the low output half takes row r at position c from the low input half
// (and so the high output half from the high input half); zero where each takes it from the other half.
constexpr std::array<Byte, 16> halfMask(bool forward) noexcept
{
    std::array<Byte, 16> mask{};
    for (std::size_t c = 0; c < 4; ++c) {
        for (std::size_t r = 0; r < 4; ++r) {
            const int column = static_cast<int>(c);
            const bool own = forward ? column >= Offset[r] : column + Offset[r] <= 3;
            mask[4 * c + r] = own ? 0xFF : 0x00;
        }
    }
    return mask;
}

// Entry 4i + r: the byte of the blended half that the shuffle puts at row r of column i, so that the
// instruction's row shift by r brings it to the column the 8-column shift wants.
constexpr std::array<Byte, 16> gatherShuffle(bool forward) noexcept
{
    std::array<Byte, 16> shuffle{};
    for (std::size_t i = 0; i < 4; ++i) {
        for (std::size_t r = 0; r < 4; ++r) {
            const int row = static_cast<int>(r);
            const int shift = forward ? Offset[r] - row : row - Offset[r];
            const int from = (static_cast<int>(i) + shift + 4) % 4;
            shuffle[4 * i + r] = static_cast<Byte>(4 * from + row);
        }
    }
    return shuffle;
}

// Implementation notes: the 8-column round on the ARMv8 Crypto Extensions.
// AESE adds the round key first, then substitutes and shifts row r by r columns within each 128-bit
// half; AESMC mixes the columns. A two-register table lookup (TBL) can take any of the state's 32 bytes
// to any byte of a half, so one lookup per output half moves each byte to where the instruction's own
// row shift fetches it from: byte 4c + r of output half h is row r of column 4h + ((c - r) mod 4) +
// Offset[r] (mod 8) of the state. The lookup moves bytes and the substitution works on each byte alone,
// so gathering the state and the round key by the same lookup before the instruction adds them gives the
// 8-column shift of the substituted sum; the round keys are gathered so once per call. A round is then
// gather, AESE with the gathered key, AESMC, and the state between rounds is the cipher's state before
// its next round key is added: the last round is gather, AESE with the gathered key, and the plain last
// round key added. Decryption is the same with AESD and AESIMC, the inverse row shifts (row r of column
// 4h + ((c + r) mod 4) - Offset[r]) and the round keys of DecKeySchedule: the equivalent inverse cipher.

// Entry 16h + 4c + r: the index, into the 32-byte state (both halves, low first), of the byte the lookup
// puts at row r of column c of output half h.
constexpr std::array<Byte, 32> tableGather(bool forward) noexcept
{
    std::array<Byte, 32> gather{};
    for (std::size_t h = 0; h < 2; ++h) {
        for (std::size_t c = 0; c < 4; ++c) {
            for (std::size_t r = 0; r < 4; ++r) {
                const int column = static_cast<int>(c);
                const int row = static_cast<int>(r);
                const int within = forward ? (column - row + 4) % 4 + Offset[r] : (column + row) % 4 - Offset[r];
                const int from = (4 * static_cast<int>(h) + within + 8) % 8;
                gather[16 * h + 4 * c + r] = static_cast<Byte>(4 * from + row);
            }
        }
    }
    return gather;
}

} // namespace zentrax::rijndael256
