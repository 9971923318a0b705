// SPDX-License-Identifier: MIT
// Word and byte operations and the field tables, at their boundaries.
#include "cipher/aes.h"
#include "tests/cipher/aesprobe.h"
#include "tests/support/errornumbers.h"

#include <gtest/gtest.h>

#include <functional>

namespace zentrax {
namespace {

using testing::errorRaisedBy;
using Word = AES::Word;

// The product of x and y in GF(2^8) by shift and add, without any of the engine's tables.
int product(int x, int y)
{
    // Addition in this field is XOR, so the product is the XOR of x times each power of two
    // present in y. For 0x57 * 0x13 that is 0x57 ^ 0xAE ^ 0x07 = 0xFE. y must not be negative, or
    // the shift would never bring b to 0.
    int sum = 0;
    for (int a = x, b = y; b != 0; b >>= 1) {
        if ((b & 1) != 0) {
            sum ^= a;
        }
        // Doubling a value with bit 7 set gives a ninth bit; XOR with 0x11B, the field polynomial,
        // clears it and keeps a below 256. 0x80 becomes 0x100 ^ 0x11B = 0x1B.
        a = (a << 1) ^ ((a & 0x80) != 0 ? 0x11B : 0);
    }
    return sum;
}

// Gives each test a new AES object with its tables built but no key set.
class Operations : public ::testing::Test
{
protected:
    void SetUp() override { aes.gentables(); }

    AES aes;
    // Declared after aes because members are initialised in declaration order and the probe is
    // bound to that object. It is created before SetUp fills the tables, yet the tests read the
    // filled values through it.
    AESProbe p{aes};
};

// Uses its own object instead of the fixture, since SetUp there would already have run gentables.
TEST(Construction, fillsTheConstantTablesAndNothingElse)
{
    AES aes;
    // Entry i of the masks has the low i + 1 bits set and entry i of the powers is 1 << i. Both
    // stop at 31 entries, so the sign bit of the 32-bit integer is never needed.
    AESProbe p(aes);
    // clang-format off
    constexpr std::array<std::int32_t, 31> Masks = {
        0x1, 0x3, 0x7, 0xF, 0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF, 0x3FFF, 0x7FFF,
        0xFFFF, 0x1FFFF, 0x3FFFF, 0x7FFFF, 0xFFFFF, 0x1FFFFF, 0x3FFFFF, 0x7FFFFF, 0xFFFFFF, 0x1FFFFFF,
        0x3FFFFFF, 0x7FFFFFF, 0xFFFFFFF, 0x1FFFFFFF, 0x3FFFFFFF, 0x7FFFFFFF};
    constexpr std::array<std::int32_t, 31> Powers = {
        0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000, 0x4000,
        0x8000, 0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x200000, 0x400000, 0x800000, 0x1000000,
        0x2000000, 0x4000000, 0x8000000, 0x10000000, 0x20000000, 0x40000000};
    // clang-format on
    EXPECT_EQ(p.ShiftMasks(), Masks);
    EXPECT_EQ(p.ShiftPowers(), Powers);
    EXPECT_EQ(p.ByteShiftMasks(), (std::array<Byte, 8>{1, 3, 7, 15, 31, 63, 127, 255}));
    EXPECT_EQ(p.ByteShiftPowers(), (std::array<Byte, 8>{1, 2, 4, 8, 16, 32, 64, 128}));
    EXPECT_EQ(p.InvMixCoefficients(), (std::array<Byte, 4>{0x0B, 0x0D, 0x09, 0x0E}));
    // These entries become 0x63 and 0xA56363C6 once gentables has run, so zero here shows that the
    // constructor does not build the tables.
    EXPECT_EQ(p.SBox()[0], 0);
    EXPECT_EQ(p.EncTable()[0], 0U);
    EXPECT_EQ(p.Nb(), 0);
}

TEST_F(Operations, wordShiftsAreLogicalAtEveryBoundary)
{
    struct Row
    {
        bool left;
        Word x;
        std::int16_t n;
        Word expected;
    };
    // The rows cover counts 0, 30 and 31 and values that move into or out of the top bit.
    // 0x80000000 shifted right by 1 must give 0x40000000; an arithmetic shift would give
    // 0xC0000000.
    const Row rows[] = {
        {true, 1, 31, 0x80000000},          {true, 0x40000000, 1, 0x80000000},  {true, 0x80000001, 1, 2},
        {true, 0xDEADBEEF, 0, 0xDEADBEEF},  {true, 0xFFFFFFFF, 30, 0xC0000000}, {true, 2, 31, 0},
        {false, 0x80000000, 1, 0x40000000}, {false, 0xFFFFFFFF, 8, 0x00FFFFFF}, {false, 0xFFFFFFFF, 31, 1},
        {false, 0x7FFFFFFF, 31, 0},         {false, 0xDEADBEEF, 0, 0xDEADBEEF}, {false, 0x80000000, 30, 2},
    };
    for (const Row& r : rows) {
        const Word got = r.left ? p.ShiftLeftWord(r.x, r.n) : p.ShiftRightWord(r.x, r.n);
        // std::hex stays in force on the stream, so std::dec is needed to print the count in
        // decimal.
        EXPECT_EQ(got, r.expected) << (r.left ? "left " : "right ") << std::hex << r.x << " by " << std::dec << r.n;
    }
}

TEST_F(Operations, byteShiftsDropBitsPastTheByte)
{
    EXPECT_EQ(p.ShiftLeftByte(0x81, 1), 0x02);
    EXPECT_EQ(p.ShiftLeftByte(0x01, 7), 0x80);
    // The full result would be 0x7F00, whose low byte is zero.
    EXPECT_EQ(p.ShiftLeftByte(0xFE, 7), 0x00);
    EXPECT_EQ(p.ShiftLeftByte(0xAB, 0), 0xAB);
    EXPECT_EQ(p.ShiftRightByte(0x80, 7), 0x01);
    EXPECT_EQ(p.ShiftRightByte(0xFF, 3), 0x1F);
    EXPECT_EQ(p.ShiftRightByte(0xAB, 0), 0xAB);
}

TEST_F(Operations, rotationsWrapAround)
{
    EXPECT_EQ(p.RotateWordLeft(0x01020304, 8), 0x02030401U);
    EXPECT_EQ(p.RotateWordLeft(0x80000000, 1), 1U);
    EXPECT_EQ(p.RotateWordLeft(0x12345678, 24), 0x78123456U);
    EXPECT_EQ(p.RotateWordLeft(0x00000001, 31), 0x80000000U);
    EXPECT_EQ(p.RotateByteLeft(0x80, 1), 0x01);
    // Rotating eight bits left by 7 equals rotating right by 1: 10000001 becomes 11000000.
    EXPECT_EQ(p.RotateByteLeft(0x81, 7), 0xC0);
}

// Shifts accept counts from 0 to one less than the width, but rotations start at 1: a rotation by
// 0 raises Overflow, whereas a shift by 0 returns its input.
TEST_F(Operations, countsOutOfRangeRaiseOverflow)
{
    // std::function lets calls with different result types share one array, and the index in the
    // failure message tells which of them failed.
    const std::function<void()> calls[] = {
        [&] { (void)p.ShiftLeftWord(1, -1); },  [&] { (void)p.ShiftLeftWord(1, 32); },
        [&] { (void)p.ShiftRightWord(1, -1); }, [&] { (void)p.ShiftRightWord(1, 32); },
        [&] { (void)p.ShiftLeftByte(1, 8); },   [&] { (void)p.ShiftRightByte(1, 8); },
        [&] { (void)p.RotateWordLeft(1, 0); },  [&] { (void)p.RotateWordLeft(1, 32); },
        [&] { (void)p.RotateWordLeft(1, -1); }, [&] { (void)p.RotateByteLeft(1, 0); },
        [&] { (void)p.RotateByteLeft(1, 8); },
    };
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        EXPECT_EQ(errorRaisedBy(calls[i]), ErrorNumber::Overflow) << "call " << i;
    }
}

TEST_F(Operations, packingIsLittleEndianAndKeepsTheTopBit)
{
    // The last byte has bit 7 set, so it lands in the top bit of the word and would expose a sign
    // error in either direction.
    const std::array<Byte, 4> bytes{0x01, 0x02, 0x03, 0x80};
    EXPECT_EQ(p.PackBytes(bytes), 0x80030201U);
    std::array<Byte, 4> back{};
    p.UnpackWord(0x80030201U, back);
    EXPECT_EQ(back, bytes);
}

TEST_F(Operations, packingOutsideTheArrayRaisesSubscriptErrors)
{
    std::array<Byte, 32> buffer{};
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        // Each byte equals its own index, so a packed word shows which positions were read:
        // starting at 28 gives bytes 1C, 1D, 1E, 1F, low byte first.
        buffer[i] = static_cast<Byte>(i);
    }
    EXPECT_EQ(p.PackBytesAt(buffer, 28), 0x1F1E1D1CU);
    // Starting at 29 would need index 32, one past the end.
    EXPECT_EQ(errorRaisedBy([&] { (void)p.PackBytesAt(buffer, 29); }), ErrorNumber::SubscriptOutOfRange);
    EXPECT_EQ(errorRaisedBy([&] { (void)p.PackBytesAt(buffer, -1); }), ErrorNumber::SubscriptOutOfRange);
    EXPECT_EQ(errorRaisedBy([&] { (void)p.PackBytes(std::span<const Byte>{}); }), ErrorNumber::SubscriptOutOfRange);
    EXPECT_EQ(errorRaisedBy([&] { (void)p.PackBytes(std::span<const Byte>(buffer).first(3)); }),
              ErrorNumber::SubscriptOutOfRange);

    // Writing stops at the first element outside the array, after those before it are written.
    std::array<Byte, 32> target{};
    // Bytes go out low first to indexes 29, 30 and 31, and the fourth, 0xDD, has no place. A
    // caller that catches the error must expect the target to be partly written.
    EXPECT_EQ(errorRaisedBy([&] { p.UnpackWordAt(0xDDCCBBAA, target, 29); }), ErrorNumber::SubscriptOutOfRange);
    EXPECT_EQ(target[28], 0x00);
    EXPECT_EQ(target[29], 0xAA);
    EXPECT_EQ(target[30], 0xBB);
    EXPECT_EQ(target[31], 0xCC);
}

TEST_F(Operations, fieldArithmeticMatchesGF256)
{
    EXPECT_EQ(p.xtime(0x57), 0xAE);
    EXPECT_EQ(p.xtime(0x80), 0x1B);
    EXPECT_EQ(p.GFMultiply(0x57, 0x83), 0xC1);
    EXPECT_EQ(p.GFMultiply(0x57, 0x13), 0xFE);
    // Against multiplication by shift-and-add, for every pair.
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
            ASSERT_EQ(p.GFMultiply(static_cast<Byte>(x), static_cast<Byte>(y)), product(x, y)) << x << " * " << y;
        }
    }
}

TEST_F(Operations, tablesHoldTheirKnownValues)
{
    EXPECT_EQ(p.PowTable()[255], 1);
    // 3^0 and 3^255 are both 1, and the log table keeps the larger exponent. Zero is not a power
    // of 3, so its entry is just a fixed 0.
    EXPECT_EQ(p.LogTable()[1], 255);
    EXPECT_EQ(p.LogTable()[3], 1);
    EXPECT_EQ(p.LogTable()[0], 0);
    EXPECT_EQ(p.SBox()[0], 0x63);
    EXPECT_EQ(p.SBox()[1], 0x7C);
    EXPECT_EQ(p.SBox()[0x53], 0xED);
    EXPECT_EQ(p.InvSBox()[0], 0x52);
    EXPECT_EQ(p.InvSBox()[0x63], 0);
    EXPECT_EQ(p.RoundConstants()[8], 0x1BU);
    EXPECT_EQ(p.RoundConstants()[29], 0x91U);
    // Built from S-box value 0x63, low byte first: 2 * 0x63 = 0xC6, then 0x63 twice, then 3 * 0x63
    // = 0xA5.
    EXPECT_EQ(p.EncTable()[0], 0xA56363C6U);
    EXPECT_EQ(p.DecTable()[0], 0x50A7F451U);
    for (int i = 0; i < 256; ++i) {
        // Holding for all 256 inputs, this also proves that no two S-box entries are equal.
        EXPECT_EQ(p.InvSBox()[p.SBox()[static_cast<std::size_t>(i)]], i);
    }
    const std::array<Word, 10> firstConstants{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1B, 0x36};
    // Only the first ten entries are compared, as the table is longer than this list.
    EXPECT_TRUE(std::equal(firstConstants.begin(), firstConstants.end(), p.RoundConstants().begin()));
}

// Every entry of every field table against its definition, computed here by shift and add: the S-box by
// the bitwise affine formula over the inverse found by search, the round tables from their columns'
// coefficients.
TEST_F(Operations, everyTableEntryIsItsDefinition)
{
    int power = 1;
    for (int i = 0; i < 256; ++i, power = product(power, 3)) {
        ASSERT_EQ(p.PowTable()[static_cast<std::size_t>(i)], power) << "3^" << i;
        // The last step comes back to power 1, whose log was already checked at i = 0 as 255.
        if (i < 255) {
            ASSERT_EQ(p.LogTable()[static_cast<std::size_t>(power)], i == 0 ? 255 : i) << "log of " << power;
        }
    }
    EXPECT_EQ(p.LogTable()[0], 0);
    for (int x = 0; x < 256; ++x) {
        int inverse = 0;
        // Zero has no inverse and keeps 0 by definition, so the search is skipped for it. Any
        // other x has an inverse from 1 to 255, which ends the loop.
        while (x != 0 && product(x, inverse) != 1) {
            ++inverse;
        }
        // Bit i of the S-box entry: bits i, i + 4, i + 5, i + 6 and i + 7 (mod 8) of the inverse and bit i of 0x63.
        int s = 0;
        for (int i = 0; i < 8; ++i) {
            // Shifts bind tighter than XOR, and the unwanted higher bits are dropped by the mask
            // on the next statement. For x = 1 the inverse is 1, the rotated copies give 0x1F, and
            // 0x1F ^ 0x63 = 0x7C.
            const int bit = inverse >> i ^ inverse >> ((i + 4) % 8) ^ inverse >> ((i + 5) % 8) ^
                            inverse >> ((i + 6) % 8) ^ inverse >> ((i + 7) % 8) ^ 0x63 >> i;
            s |= (bit & 1) << i;
        }
        const auto at = static_cast<std::size_t>(x);
        ASSERT_EQ(p.SBox()[at], s) << x;
        ASSERT_EQ(p.InvSBox()[static_cast<std::size_t>(s)], x) << s;
        // Puts the product with c0 in the lowest byte and the one with c3 in the highest, the same
        // byte order that PackBytes uses.
        const auto column = [](int t, int c0, int c1, int c2, int c3) {
            return static_cast<Word>(product(c0, t) | product(c1, t) << 8 | product(c2, t) << 16 |
                                     product(c3, t) << 24);
        };
        ASSERT_EQ(p.EncTable()[at], column(s, 2, 1, 1, 3)) << x;
        ASSERT_EQ(p.DecTable()[at], column(p.InvSBox()[at], 0x0E, 0x09, 0x0D, 0x0B)) << x;
    }
    // Entry i is 2^i in the field, so the ninth entry is 0x80 doubled and reduced to 0x1B.
    int constant = 1;
    for (std::size_t i = 0; i < p.RoundConstants().size(); ++i, constant = product(constant, 2)) {
        EXPECT_EQ(p.RoundConstants()[i], static_cast<Word>(constant)) << i;
    }
}

TEST_F(Operations, columnOperationsMatchTheirWorkedExamples)
{
    // Each byte is substituted in its own position: 01, 02, 03, 04 become 7C, 77, 7B, F2.
    EXPECT_EQ(p.SubWord(0x01020304), 0x7C777BF2U);
    EXPECT_EQ(p.InvMixColumnWord(0xBCA14D8E), 0x455313DBU);
    // Products of matching bytes are combined with XOR, not with a sum: 4 ^ 3 ^ 2 ^ 1 = 4.
    EXPECT_EQ(p.ColumnDotProduct(0x01010101, 0x04030201), 0x04U);
}

TEST_F(Operations, rebuildingTheTablesChangesNothing)
{
    // Plain auto makes copies of the tables, so the later comparisons are against the values from
    // before the second gentables call, the first having run in SetUp.
    const auto sbox = p.SBox();
    const auto inv = p.InvSBox();
    const auto pow = p.PowTable();
    const auto log = p.LogTable();
    const auto enc = p.EncTable();
    const auto dec = p.DecTable();
    const auto rcon = p.RoundConstants();
    aes.gentables();
    EXPECT_EQ(p.SBox(), sbox);
    EXPECT_EQ(p.InvSBox(), inv);
    EXPECT_EQ(p.PowTable(), pow);
    EXPECT_EQ(p.LogTable(), log);
    EXPECT_EQ(p.EncTable(), enc);
    EXPECT_EQ(p.DecTable(), dec);
    EXPECT_EQ(p.RoundConstants(), rcon);
}

} // namespace
} // namespace zentrax
