// SPDX-License-Identifier: MIT
// Key schedule and block transforms: published known answers on every engine path, and the properties
// every key state has.
#include "cipher/aes.h"
#include "tests/cipher/aesprobe.h"
#include "tests/support/enginepaths.h"
#include "tests/support/errornumbers.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace zentrax {
namespace {

using testing::ActivePath;
using testing::bytesFromHex;
using testing::dataLines;
using testing::errorRaisedBy;
using testing::hexFromBytes;
using testing::split;

// Exercises the AES key setup and single-block transforms against stored vectors and against
// properties that hold for the key and block lengths used. Vector rows are read from data files,
// crossed with engine paths and handed to parameterised tests; the remaining tests build their own
// keys and blocks. Each test calls gentables on an AES object before anything else, then gkey if
// it needs a key, then Encrypt or Decrypt, which change the buffer in place. AESProbe gives access
// to the internal schedules, lengths and shift indexes that the public calls do not return.
struct BlockVector
{
    // Block and key lengths are counted in 32-bit words, so nb 8 is a 32-byte block and nk 4 a
    // 16-byte key.
    int nb;
    int nk;
    std::string key;
    std::string plaintext;
    // Compared as text with the output of hexFromBytes, as is the plaintext, so the data file must
    // use the same letter case as that function.
    std::string ciphertext;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// BlockVector. Without it a failure would show the parameter as raw bytes.
void PrintTo(const BlockVector& v, std::ostream* os)
{
    *os << "nb " << v.nb << ", nk " << v.nk << ", key " << v.key;
}

std::vector<BlockVector> blockVectors()
{
    std::vector<BlockVector> rows;
    for (const std::string& line : dataLines("rijndael-blocks.txt")) {
        const auto f = split(line, ' ');
        // Fields are taken in the order nb, nk, key, plaintext, ciphertext. A row with too few
        // fields throws from at() instead of yielding a half-filled vector.
        rows.push_back({std::stoi(f.at(0)), std::stoi(f.at(1)), f.at(2), f.at(3), f.at(4)});
    }
    return rows;
}

// A vector on one engine path. The AES instructions serve 256-bit blocks only, so the other block
// lengths run on the tables alone.
struct BlockCase
{
    BlockVector vector;
    // Position in the vector list. It keeps test names unique, since several rows can share the
    // same nb and nk.
    std::size_t row;
    engine::Path path;
};

void PrintTo(const BlockCase& c, std::ostream* os)
{
    PrintTo(c.vector, os);
    *os << ", path " << engine::pathName(c.path);
}

std::vector<BlockCase> blockCases()
{
    std::vector<BlockCase> cases;
    const std::vector<BlockVector> vectors = blockVectors();
    for (std::size_t row = 0; row < vectors.size(); ++row) {
        for (const engine::Path path : engine::AllPaths) {
            // A row with nb 8 yields one case for each path in AllPaths, while a row with nb 4
            // yields a single case on Path::Table.
            if (path == engine::Path::Table || vectors[row].nb == 8) {
                cases.push_back({vectors[row], row, path});
            }
        }
    }
    return cases;
}

// Builds the tables before expanding the key, because the S-box of a new object is all zero until
// gentables has run.
void keyed(AES& aes, int nb, int nk, const ByteArray& key)
{
    aes.gentables();
    aes.gkey(nb, nk, key);
}

class RijndaelKnownAnswer : public ::testing::TestWithParam<BlockCase>
{
};

TEST_P(RijndaelKnownAnswer, encryptsAndDecryptsTheVectorExactly)
{
    // The skip comes before the path is selected, so a path that is not offered never reaches the
    // cipher calls.
    ZENTRAX_SKIP_UNLESS_OFFERED(GetParam().path);
    // The object is named so that it lives until the test body ends; an unnamed temporary would be
    // destroyed at the end of this statement, before the key is set.
    const ActivePath active(GetParam().path);
    const BlockVector& v = GetParam().vector;
    AES aes;
    aes.gentables();
    aes.gkey(v.nb, v.nk, bytesFromHex(v.key));

    ByteArray block = bytesFromHex(v.plaintext);
    aes.Encrypt(block);
    EXPECT_EQ(hexFromBytes(block), v.ciphertext);
    // Works on the ciphertext that Encrypt left in the same buffer, so a wrong encryption normally
    // makes the second comparison fail too.
    aes.Decrypt(block);
    EXPECT_EQ(hexFromBytes(block), v.plaintext);
}

// GoogleTest needs unique names made of letters, digits and underscores. The first row, if it has
// nb 4 and nk 4, is named nb4_nk4_row0_ followed by the path name.
INSTANTIATE_TEST_SUITE_P(Vectors, RijndaelKnownAnswer, ::testing::ValuesIn(blockCases()), [](const auto& info) {
    const BlockCase& c = info.param;
    return "nb" + std::to_string(c.vector.nb) + "_nk" + std::to_string(c.vector.nk) + "_row" + std::to_string(c.row) +
           "_" + std::string(engine::pathName(c.path));
});

// The key schedule on each engine path: the hardware paths expand keys on their own instructions.
class KeyScheduleOnPath : public testing::EachEnginePath
{
};

TEST_P(KeyScheduleOnPath, expandsTheFips197ExamplesWordForWord)
{
    const auto rows = dataLines("fips197-key-expansion.txt");
    // Guards against an empty or truncated data file, with which the loop below would pass having
    // checked little or nothing.
    ASSERT_EQ(rows.size(), 3U);
    for (const std::string& line : rows) {
        const auto f = split(line, ' ');
        const int nk = std::stoi(f.at(0));
        AES aes;
        aes.gentables();
        aes.gkey(4, nk, bytesFromHex(f.at(1)));
        AESProbe probe(aes);
        // With nb fixed at 4, nk is never the smaller of the two, so the round count is nk + 6:
        // 10, 12 or 14 for key lengths 4, 6 and 8.
        EXPECT_EQ(probe.Nr(), nk + 6);
        const std::size_t n = f.size() - 2;
        // There is one round key of four words per round plus an initial one, 4 * (nr + 1) in all:
        // 44 words for nk 4 and 60 for nk 8. A wrong count stops the test before any word is
        // compared.
        ASSERT_EQ(n, static_cast<std::size_t>(4 * (nk + 7)));
        for (std::size_t i = 0; i < n; ++i) {
            const ByteArray printed = bytesFromHex(f[i + 2]);
            // Schedule words hold their first byte in the low bits, so the printed bytes are
            // packed the same way before comparing. Printed 01020304 becomes 0x04030201.
            EXPECT_EQ(probe.EncKeySchedule()[i], probe.PackBytes(printed.bytes())) << "nk " << nk << " word " << i;
        }
    }
}

// Decryption walks the rounds backwards with the inverse column mix already folded into the inner
// round keys. For nb 4 and nk 4 there are 10 rounds, so decryption words 4 to 7 must equal
// encryption words 36 to 39 after InvMixColumnWord.
TEST_P(KeyScheduleOnPath, inverseRoundKeysAreTheForwardOnesReversedWithTheEndsPlain)
{
    for (int nb = 4; nb <= 8; ++nb) {
        for (int nk = 4; nk <= 8; ++nk) {
            ByteArray key = ByteArray::zeroed(32);
            for (std::size_t i = 0; i < 32; ++i) {
                // Gives 32 distinct bytes from 1 to 218, with no wrap at 256. The shorter key
                // lengths use only the first 4 * nk of them.
                key[i] = static_cast<Byte>(7 * i + 1);
            }
            AES aes;
            keyed(aes, nb, nk, key);
            AESProbe p(aes);
            // The longer of block and key decides the round count, so nb 8 with nk 4 still takes
            // 14 rounds.
            const int nr = std::max(nb, nk) + 6;
            ASSERT_EQ(p.Nr(), nr);
            for (int r = 0; r <= nr; ++r) {
                for (int j = 0; j < nb; ++j) {
                    const auto dec = p.DecKeySchedule()[static_cast<std::size_t>(nb * r + j)];
                    const auto enc = p.EncKeySchedule()[static_cast<std::size_t>(nb * (nr - r) + j)];
                    const bool plain = r == 0 || r == nr;
                    EXPECT_EQ(dec, plain ? enc : p.InvMixColumnWord(enc)) << nb << "/" << nk << " round " << r;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, KeyScheduleOnPath, ::testing::ValuesIn(engine::AllPaths), testing::pathTestName);

TEST(KeySchedule, systemCaseShiftsRowsByOneThreeAndFourColumns)
{
    AES aes;
    keyed(aes, 8, 8, ByteArray::zeroed(32));
    AESProbe p(aes);
    // Three entries per column j: the source columns for rows 1, 2 and 3, that is j + 1, j + 3 and
    // j + 4 modulo 8. Column 4 therefore reads 5, 7, 0. The decryption list subtracts the same
    // offsets, so its column 0 reads 7, 5, 4.
    const std::array<Byte, 24> enc = {1, 3, 4, 2, 4, 5, 3, 5, 6, 4, 6, 7, 5, 7, 0, 6, 0, 1, 7, 1, 2, 0, 2, 3};
    const std::array<Byte, 24> dec = {7, 5, 4, 0, 6, 5, 1, 7, 6, 2, 0, 7, 3, 1, 0, 4, 2, 1, 5, 3, 2, 6, 4, 3};
    EXPECT_EQ(p.EncShiftIndex(), enc);
    EXPECT_EQ(p.DecShiftIndex(), dec);
    EXPECT_EQ(p.Nr(), 14);
}

// With nk 4 only the first 16 bytes may count, so the trailing 0xFF bytes of the longer key must
// leave both schedules the same.
TEST(KeySchedule, ignoresKeyBytesBeyondTheKeyLength)
{
    ByteArray shortKey = bytesFromHex("000102030405060708090A0B0C0D0E0F");
    ByteArray longKey = bytesFromHex("000102030405060708090A0B0C0D0E0FFFFFFFFFFFFFFFFF");
    AES a;
    keyed(a, 4, 4, shortKey);
    AES b;
    keyed(b, 4, 4, longKey);
    EXPECT_EQ(AESProbe(a).EncKeySchedule(), AESProbe(b).EncKeySchedule());
    EXPECT_EQ(AESProbe(a).DecKeySchedule(), AESProbe(b).DecKeySchedule());
}

TEST(KeySchedule, aSecondKeyReplacesTheFirstCompletely)
{
    const ByteArray first = bytesFromHex(std::string(64, 'A'));
    const ByteArray second = bytesFromHex(std::string(64, '3'));
    AES reused;
    keyed(reused, 8, 8, first);
    // Only gkey runs again, since the tables do not depend on the key. Any word left over from the
    // first key would show up against the fresh object.
    reused.gkey(8, 8, second);
    AES fresh;
    keyed(fresh, 8, 8, second);
    EXPECT_EQ(AESProbe(reused).EncKeySchedule(), AESProbe(fresh).EncKeySchedule());
    EXPECT_EQ(AESProbe(reused).DecKeySchedule(), AESProbe(fresh).DecKeySchedule());
}

// Fixes the order of work inside gkey: the new lengths, round count and shift indexes are stored
// before the key bytes are found to be too few, while both schedules keep the words of the
// previous key. A valid gkey call has to follow before the object matches its lengths again.
TEST(KeySchedule, aShortKeyFailsWithSchedulesUntouched)
{
    AES aes;
    keyed(aes, 8, 8, bytesFromHex(std::string(64, '5')));
    const auto encBefore = AESProbe(aes).EncKeySchedule();
    const auto decBefore = AESProbe(aes).DecKeySchedule();
    // nk 8 needs 32 bytes, so 31 is the longest key that must fail. An unset array and a
    // zero-length one must raise the same error.
    for (const ByteArray& key : {ByteArray{}, ByteArray::zeroed(31), ByteArray::zeroed(0)}) {
        EXPECT_EQ(errorRaisedBy([&] { aes.gkey(4, 8, key); }), ErrorNumber::SubscriptOutOfRange)
            << "a key of " << key.size() << " bytes";
        AESProbe p(aes);
        EXPECT_EQ(p.Nb(), 4);
        EXPECT_EQ(p.Nk(), 8);
        EXPECT_EQ(p.Nr(), 14);
        EXPECT_EQ(p.EncShiftIndex()[0], 1);
        EXPECT_EQ(p.EncShiftIndex()[1], 2); // Nb = 4 shifts row 2 by two columns
        EXPECT_EQ(p.EncKeySchedule(), encBefore);
        EXPECT_EQ(p.DecKeySchedule(), decBefore);
    }
}

TEST(KeySchedule, refusesLengthsOutsideFourToEightBeforeChangingAnything)
{
    AES aes;
    keyed(aes, 8, 8, ByteArray::zeroed(32));
    const auto before = AESProbe(aes).EncKeySchedule();
    // Each length is tried just below 4 and just above 8 while the other is valid, then zero and
    // negative values. The 64-byte key is long enough for all of them, so only the lengths can
    // cause the error. Unlike with a short key, Nb and Nk must keep their old values too.
    const std::pair<int, int> refused[] = {{9, 8}, {8, 9}, {3, 4}, {4, 3}, {0, 0}, {-1, 8}};
    for (const auto& lengths : refused) {
        const int nb = lengths.first; // named, not bound: a lambda cannot capture a binding in C++20
        const int nk = lengths.second;
        EXPECT_EQ(errorRaisedBy([&] { aes.gkey(nb, nk, ByteArray::zeroed(64)); }), ErrorNumber::SubscriptOutOfRange)
            << "gkey(" << nb << ", " << nk << ")";
        AESProbe p(aes);
        EXPECT_EQ(p.Nb(), 8);
        EXPECT_EQ(p.Nk(), 8);
        EXPECT_EQ(p.Nr(), 14);
        EXPECT_EQ(p.EncKeySchedule(), before);
    }
}

TEST(BlockTransform, decryptUndoesEncryptForRandomBlocksAndKeysOfEveryLength)
{
    // The fixed seed repeats the same keys and blocks on each run, so a failure can be reproduced.
    std::mt19937 random(20261221);
    for (int nb = 4; nb <= 8; ++nb) {
        for (int nk = 4; nk <= 8; ++nk) {
            for (int trial = 0; trial < 20; ++trial) {
                ByteArray key = ByteArray::zeroed(4 * static_cast<std::size_t>(nk));
                ByteArray block = ByteArray::zeroed(4 * static_cast<std::size_t>(nb));
                for (Byte& b : key.bytes()) {
                    b = static_cast<Byte>(random());
                }
                for (Byte& b : block.bytes()) {
                    b = static_cast<Byte>(random());
                }
                const ByteArray original = block;
                AES aes;
                keyed(aes, nb, nk, key);
                aes.Encrypt(block);
                // Without this check, a pair of transforms that both did nothing would pass the
                // round trip.
                EXPECT_NE(block, original);
                aes.Decrypt(block);
                EXPECT_EQ(block, original) << nb << "/" << nk;
            }
        }
    }
}

TEST(BlockTransform, leavesBytesBeyondTheBlockAlone)
{
    AES aes;
    keyed(aes, 4, 4, ByteArray::zeroed(16));
    ByteArray buffer = ByteArray::zeroed(20);
    for (std::size_t i = 16; i < 20; ++i) {
        // Marks the four bytes after the 16-byte block. A transform that wrote a fifth column
        // would overwrite them, in either direction.
        buffer[i] = 0xA5;
    }
    aes.Encrypt(buffer);
    aes.Decrypt(buffer);
    aes.Encrypt(buffer);
    for (std::size_t i = 16; i < 20; ++i) {
        EXPECT_EQ(buffer[i], 0xA5);
    }
}

TEST(BlockTransform, aShortBufferFailsUnchanged)
{
    AES aes;
    keyed(aes, 8, 8, ByteArray::zeroed(32));
    // 62 hex digits make 31 bytes, one short of the block for nb 8. The error must come before any
    // byte is written back.
    ByteArray shortBlock = bytesFromHex(std::string(62, '7'));
    const ByteArray original = shortBlock;
    for (int direction = 0; direction < 2; ++direction) {
        EXPECT_EQ(errorRaisedBy([&] { direction == 0 ? aes.Encrypt(shortBlock) : aes.Decrypt(shortBlock); }),
                  ErrorNumber::SubscriptOutOfRange)
            << "a 31-byte block, direction " << direction;
        EXPECT_EQ(shortBlock, original);
    }
    ByteArray unset;
    EXPECT_THROW(aes.Encrypt(unset), RuntimeError);
    EXPECT_FALSE(unset.hasBounds());
}

// No gkey call is made here, so there is neither a block length nor a key. Both transforms must
// return without an error and without changing the buffer.
TEST(BlockTransform, aNewObjectLeavesTheBufferAsItIs)
{
    AES aes;
    aes.gentables();
    ByteArray block = bytesFromHex("00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF");
    const ByteArray original = block;
    aes.Encrypt(block);
    EXPECT_EQ(block, original);
    aes.Decrypt(block);
    EXPECT_EQ(block, original);
}

TEST(BlockTransform, carriesNoStateFromOneBlockToTheNext)
{
    AES aes;
    keyed(aes, 8, 8, bytesFromHex(std::string(64, 'C')));
    ByteArray first = ByteArray::zeroed(32);
    ByteArray second = ByteArray::zeroed(32);
    aes.Encrypt(first);
    ByteArray other = bytesFromHex(std::string(64, 'F'));
    // A different block goes between the two equal ones, so any chaining or leftover working state
    // would make the second result differ from the first.
    aes.Encrypt(other);
    aes.Encrypt(second);
    EXPECT_EQ(first, second);
}

} // namespace
} // namespace zentrax
