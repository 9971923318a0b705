// SPDX-License-Identifier: MIT
// The cipher engine: Rijndael as its designers specify it, for blocks and keys of 4 to 8 words, in
// table-driven form with every table computed at run time, and the framing of whole byte messages.
// The program itself always uses a 256-bit block and a 256-bit key (Nb = Nk = 8, 14 rounds).
#pragma once

#include "cipher/bytearray.h"
#include "cipher/engine.h"

#include <array>
#include <cstdint>
#include <span>

namespace zentrax {

class AES
{
public:
    // A Word is a 32-bit column of the state; lane r (bits 8r to 8r + 7) is row r, so bytes
    // b0, b1, b2, b3 make the Word b0 + b1 * 2^8 + b2 * 2^16 + b3 * 2^24.
    using Word = std::uint32_t;

    // Fills the five constant tables; every other member starts at zero.
    AES();
    // Wipes the key schedules: they are the key in another form.
    ~AES();
    AES(const AES&) = delete;
    AES& operator=(const AES&) = delete;

    // Recomputes the field tables: PowTable, LogTable, SBox, InvSBox, RoundConstants, EncTable and
    // DecTable. Touches no other member and cannot fail.
    void gentables();

    // Expands KEY for a block of nb words and a key of nk words: sets Nb, Nk, Nr = max(nb, nk) + 6,
    // both row-shift index tables and both key schedules. Bytes 0 to 4 * nk - 1 of KEY are the key;
    // later bytes are ignored. Must follow gentables().
    // Throws RuntimeError(SubscriptOutOfRange) and changes nothing when nb or nk lies outside 4 to 8,
    // the lengths the member tables are sized for. Throws the same when KEY is unset or shorter than
    // 4 * nk bytes; the lengths and index tables then hold the new values, the schedules the old ones.
    // On the active path's AES instructions where it has them (engine.h), which take the same time for
    // every key; the schedules' words are those of the tables either way.
    void gkey(std::int32_t nb, std::int32_t nk, const ByteArray& KEY);

    // Replace bytes 0 to 4 * Nb - 1 of buff, in place, by their encryption or decryption under the key
    // state of the last gkey(); later bytes are neither read nor written. With no gkey() yet (Nb = 0)
    // the buffer is left as it is. Throws RuntimeError(SubscriptOutOfRange), with buff unchanged, when
    // buff holds fewer than 4 * Nb bytes. A 256-bit block runs on engine::activePathForOneBlock().
    void Encrypt(ByteArray& buff) const;
    void Decrypt(ByteArray& buff) const;

    // Frames bytMessage behind its 4-byte length, zero-fills it to a multiple of 32 bytes and encrypts
    // each 32-byte block on its own under the first 32 bytes of bytPassword (zero-filled when shorter).
    // Returns the ciphertext, marked as ciphertext only (its release skips the wipe), or an unset array on
    // every failure: an argument unset, a message without any byte or too long to frame, memory that
    // cannot be had. Never throws.
    [[nodiscard]] ByteArray EncryptData(const ByteArray& bytMessage, const ByteArray& bytPassword) noexcept;

    // Reverses EncryptData. Returns the message, or an unset array on every failure: an argument unset,
    // a length that is not a positive multiple of 32, a decrypted length prefix outside 1 to
    // length - 4 (how a wrong password shows), memory that cannot be had. Never throws.
    [[nodiscard]] ByteArray DecryptData(const ByteArray& bytIn, const ByteArray& bytPassword) noexcept;

    // Where the message lies in a framed message: bytes 0 to 3 hold its length.
    static constexpr std::size_t MessageOffset = 4;

    // The format's bounds, for every caller that sizes or refuses a message or a ciphertext. The length
    // prefix is a signed 32-bit integer, and a framed message, prefix and zero fill included, is at most
    // 2^31 - 1 bytes long, so at most 2^31 - 32: a whole number of 32-byte blocks.
    static constexpr std::size_t MaxFramedLength = (std::size_t{1} << 31) - 32;
    // The longest message, 2^31 - 36 bytes: its framed message fills MaxFramedLength without zero fill.
    static constexpr std::size_t MaxMessageLength = MaxFramedLength - MessageOffset;
    // Whether a ciphertext can be total bytes long: a positive whole number of 32-byte blocks, at most
    // MaxFramedLength.
    [[nodiscard]] static constexpr bool isCiphertextLength(std::size_t total) noexcept
    {
        return total > 0 && total % 32 == 0 && total <= MaxFramedLength;
    }

    // Length of the framed message for a message of messageLength bytes: messageLength + 4 raised to
    // the next multiple of 32. Throws RuntimeError(Overflow) when that exceeds 2^31 - 1, that is for
    // every message longer than MaxMessageLength.
    [[nodiscard]] static std::int32_t paddedLength(std::size_t messageLength);

    // The steps of EncryptData and DecryptData, for callers that go through a large message in pieces
    // held in memory of their own. prepareKey is the key preparation of every message: gentables(),
    // then gkey(8, 8, KEY) with KEY the first 32 bytes of bytPassword, zero-filled when shorter.
    void prepareKey(std::span<const Byte> bytPassword);
    // Writes bytes offset to offset + out.size() - 1 of the ciphertext EncryptData makes of
    // bytMessage to out: that part of the framed message (length prefix, message bytes, zero fill),
    // encrypted under the key of the last prepareKey(). offset and out.size() must be multiples of 32
    // within paddedLength(bytMessage.size()). Throws RuntimeError(Overflow) for a message too long to
    // frame and RuntimeError(SubscriptOutOfRange) for a message without any byte or a piece outside.
    void EncryptPiece(std::span<const Byte> bytMessage, std::size_t offset, std::span<Byte> out) const;
    // Each 32-byte block of blocks in place, with the bytes Encrypt or Decrypt gives a 32-byte buffer
    // holding it; many blocks a call on the processor's AES instructions. Throws
    // RuntimeError(SubscriptOutOfRange), with blocks unchanged, when blocks.size() is not a multiple of 32.
    void EncryptBlocks(std::span<Byte> blocks) const;
    void DecryptBlocks(std::span<Byte> blocks) const;
    // The message length that the decrypted first block of a framed message of total bytes declares
    // (its bytes 0 to 3, signed little-endian), or 0 when that lies outside 1 to total - 4 or total is
    // not a ciphertext length (isCiphertextLength).
    [[nodiscard]] static std::size_t declaredLength(std::span<const Byte> firstBlock, std::size_t total) noexcept;

private:
    friend class AESProbe; // lets the tests reach the private operations
    // The engine's start-up check runs a path's key expansion and transforms beside the tables' own.
    friend bool engine::agreesWithTables(engine::Path path) noexcept;

    // Word and byte operations. Shift counts outside 0 to 31 (words) or 0 to 7 (bytes), and rotation
    // counts outside 1 to 31 or 1 to 7, throw RuntimeError(Overflow).
    [[nodiscard]] Word ShiftLeftWord(Word x, std::int16_t n) const;
    [[nodiscard]] Word ShiftRightWord(Word x, std::int16_t n) const;
    [[nodiscard]] Byte ShiftLeftByte(Byte b, Byte n) const;
    [[nodiscard]] Byte ShiftRightByte(Byte b, Byte n) const;
    [[nodiscard]] Word RotateWordLeft(Word x, std::int16_t n) const;
    [[nodiscard]] Byte RotateByteLeft(Byte b, Byte n) const;
    // Pack bytes 0 to 3 (or k to k + 3) of a into a Word, byte 0 the least significant. Throws
    // RuntimeError(SubscriptOutOfRange) when one of the four lies outside a.
    [[nodiscard]] Word PackBytes(std::span<const Byte> a) const;
    [[nodiscard]] Word PackBytesAt(std::span<const Byte> a, std::int32_t k) const;
    // Write the four bytes of w into a[0..3] (or a[k..k + 3]) in that order; each is bounds-tested just
    // before it is written, so an array that ends early keeps the bytes already written.
    void UnpackWord(Word w, std::span<Byte> a) const;
    void UnpackWordAt(Word w, std::span<Byte> a, std::int32_t k) const;
    // Arithmetic in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1; all but xtime need the tables.
    [[nodiscard]] Byte xtime(Byte a) const;
    [[nodiscard]] Byte GFMultiply(Byte x, Byte y) const;
    [[nodiscard]] Word SubWord(Word w) const;
    [[nodiscard]] Word ColumnDotProduct(Word x, Word y) const;
    [[nodiscard]] Word InvMixColumnWord(Word x) const;

    // gkey and prepareKey on the path given: its key expansion where it has one, else the tables'.
    void gkey(engine::Path path, std::int32_t nb, std::int32_t nk, const ByteArray& KEY);
    void prepareKey(engine::Path path, std::span<const Byte> bytPassword);

    [[nodiscard]] static bool HasBounds(const ByteArray& array) noexcept;
    // Writes bytes offset to offset + out.size() - 1 of the framed message of bytMessage to out.
    static void frame(std::span<const Byte> bytMessage, std::size_t offset, std::span<Byte> out) noexcept;
    // The transforms run on the path they are given; only the public calls above ask for the active one.
    template <bool Forward> void transformBlock(engine::Path path, ByteArray& buff) const;
    // Transforms count 32-byte blocks from in to out (the same place, or ranges that do not overlap)
    // under the key state of the last gkey(); for the framing, whose blocks are 256 bits (Nb = 8).
    template <bool Forward> void transformBlocks(engine::Path path, const Byte* in, Byte* out, std::size_t count) const;
    template <bool Forward, std::size_t NB> void transformColumns(Byte* block) const;

    // clang-format off
    std::array<std::int32_t, 31> ShiftMasks{};        // entry i = 2^(i + 1) - 1
    std::array<std::int32_t, 31> ShiftPowers{};       // entry i = 2^i
    std::array<Byte, 8> ByteShiftMasks{};             // entry i = 2^(i + 1) - 1
    std::array<Byte, 8> ByteShiftPowers{};            // entry i = 2^i
    std::array<Byte, 4> InvMixCoefficients{};         // 0x0B, 0x0D, 0x09, 0x0E
    std::array<Byte, 256> SBox{};                     // entry x = the S-box of x
    std::array<Byte, 256> InvSBox{};                  // entry x = the inverse S-box of x
    std::array<Byte, 256> PowTable{};                 // entry i = 3^i in GF(2^8)
    std::array<Byte, 256> LogTable{};                 // entry x = i with 3^i = x (entry 1 holds 255)
    std::array<Word, 256> EncTable{};                 // entry v = lanes 02*s, s, s, 03*s for s = SBox[v]
    std::array<Word, 256> DecTable{};                 // entry v = lanes 0E*t, 09*t, 0D*t, 0B*t for t = InvSBox[v]
    std::array<Word, 30> RoundConstants{};            // entry i = x^i in GF(2^8), in lane 0
    std::int32_t Nk = 0;                              // key length in words
    std::int32_t Nb = 0;                              // block length in words (state columns)
    std::int32_t Nr = 0;                              // number of rounds
    // Entry 3j + r - 1 = the column whose row r moves to column j. The rounds apply the same rule as
    // constants of their column count; these tables record the key state's row shift.
    std::array<Byte, 24> EncShiftIndex{};             // forward row shift
    std::array<Byte, 24> DecShiftIndex{};             // inverse row shift
    std::array<Word, 120> EncKeySchedule{};           // round key i = words Nb*i to Nb*i + Nb - 1
    std::array<Word, 120> DecKeySchedule{};           // round keys in the order decryption uses them
    // clang-format on
};

} // namespace zentrax
