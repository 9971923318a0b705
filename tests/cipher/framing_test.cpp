// SPDX-License-Identifier: MIT
// Framing of whole messages: the layout of the ciphertext and every road to an unset result.
#include "cipher/aes.h"
#include "tests/cipher/aesprobe.h"
#include "tests/support/enginepaths.h"
#include "tests/support/errornumbers.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace zentrax {
namespace {

using testing::bytesFromHex;
using testing::errorRaisedBy;

// Checks how EncryptData puts a four-byte length before the message, fills with zeros to 32-byte
// blocks and encrypts each block on its own, and which inputs end in an array without bounds or a
// raised error. The helpers key the engine as the framing does but ignore the length prefix, so a
// test can open a ciphertext to see its framed bytes, or forge a framed message and hand it to
// DecryptData. Patterned input comes from counting, whose byte values wrap after 255. The last
// tests hold the piecewise and in-place calls to the results of the whole-message calls.
ByteArray counting(std::size_t size, Byte start = 1)
{
    ByteArray bytes = ByteArray::zeroed(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<Byte>(start + i);
    }
    return bytes;
}

// Built on first use and then shared by reference, so a test that needs a variant changes its own
// copy. At 14 bytes it is shorter than a key and also exercises the zero fill.
const ByteArray& password()
{
    static const ByteArray bytes = bytesFromHex("7300650063007200650074002100");
    return bytes;
}

// Runs every 32-byte block of data through the engine keyed as the framing keys it for passwordBytes,
// so framed messages can be inspected and forged whatever their length prefix says.
ByteArray transformBlocks(const ByteArray& data, const ByteArray& passwordBytes, bool encrypt)
{
    AES aes;
    ByteArray key = ByteArray::zeroed(32);
    // The key starts as 32 zeros and takes at most 32 password bytes: a 14-byte password leaves 18
    // zeros at the end, and a 45-byte one loses its last 13.
    std::copy_n(passwordBytes.data(), std::min<std::size_t>(32, passwordBytes.size()), key.data());
    // The tables come before the key, because key expansion substitutes bytes through the S-box
    // and a new AES object still holds zeros there.
    aes.gentables();
    // Eight words of four bytes for the block and eight for the key, so both are 32 bytes.
    aes.gkey(8, 8, key);
    return testing::blockByBlock(aes, data, encrypt);
}

// Decrypts without the length test, which leaves the prefix and the fill bytes visible where
// DecryptData would strip them.
ByteArray framedMessageOf(const ByteArray& ciphertext, const ByteArray& passwordBytes)
{
    return transformBlocks(ciphertext, passwordBytes, false);
}

// Accepts framed bytes that EncryptData would not produce, such as a prefix of 0 or one beyond the
// data.
ByteArray encryptFramed(const ByteArray& framed, const ByteArray& passwordBytes)
{
    return transformBlocks(framed, passwordBytes, true);
}

ByteArray framedWithPrefix(std::size_t total, std::uint32_t prefix)
{
    ByteArray framed = counting(total, 0x40);
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first: prefix 61 is stored as 3D 00 00 00, and 0xFFFFFFC4 as C4 FF FF FF.
        // The prefix overwrites the first four pattern bytes, so total must be at least 4.
        framed[static_cast<std::size_t>(i)] = static_cast<Byte>(prefix >> (8 * i));
    }
    return framed;
}

TEST(Framing, prefixesTheLengthAndFillsWithZerosToTheBlock)
{
    struct Row
    {
        std::size_t length;
        std::size_t framed;
    };
    // The framed size is length + 4 rounded up to 32. 28 + 4 fills one block exactly while 29 + 4
    // = 33 needs a second, and 60 and 61 sit on the two sides of the next step.
    for (const Row row : {Row{1, 32}, Row{27, 32}, Row{28, 32}, Row{29, 64}, Row{60, 64}, Row{61, 96}}) {
        AES aes;
        const ByteArray message = counting(row.length);
        const ByteArray ciphertext = aes.EncryptData(message, password());
        ASSERT_TRUE(ciphertext.hasBounds());
        ASSERT_EQ(ciphertext.size(), row.framed) << row.length;

        const ByteArray framed = framedMessageOf(ciphertext, password());
        EXPECT_EQ(framed[0], row.length);
        // Each length in the rows is below 256, so the first prefix byte holds it whole and the
        // other three must be zero.
        EXPECT_EQ(framed[1] | framed[2] | framed[3], 0);
        EXPECT_EQ(0, std::memcmp(framed.data() + 4, message.data(), row.length));
        // For length 1 this covers bytes 5 to 31. For 28 and 60 the message ends with the block
        // and the loop has nothing to check.
        for (std::size_t i = 4 + row.length; i < row.framed; ++i) {
            EXPECT_EQ(framed[i], 0) << "fill byte " << i;
        }
        EXPECT_EQ(aes.DecryptData(ciphertext, password()), message);
    }
}

TEST(Framing, paddedLengthOverflowsPastTheLargestMessage)
{
    EXPECT_EQ(AES::paddedLength(1), 32);
    EXPECT_EQ(AES::paddedLength(28), 32);
    EXPECT_EQ(AES::paddedLength(29), 64);
    EXPECT_EQ(AES::paddedLength(0x7FFFFFDC), 0x7FFFFFE0); // 2^31 - 36 bytes frame to 2^31 - 32
    // 0x7FFFFFDD + 4 rounds up to 2^31, one more than a signed 32-bit length holds. 0x7FFFFFFB + 4
    // is still INT32_MAX and only the rounding goes over, while for the last two adding the prefix
    // is already too much.
    for (const std::size_t tooLong :
         {std::size_t{0x7FFFFFDD}, std::size_t{0x7FFFFFFB}, std::size_t{INT32_MAX}, std::size_t{INT32_MAX} + 1}) {
        EXPECT_EQ(errorRaisedBy([&] { (void)AES::paddedLength(tooLong); }), ErrorNumber::Overflow)
            << tooLong << " bytes";
    }
}

// The bounds every caller sizes by: the longest message frames to the longest framed message, and the
// lengths a ciphertext can have are its positive whole blocks up to there.
TEST(Framing, theBoundsAreTheLongestMessageAndItsWholeBlocks)
{
    EXPECT_EQ(AES::MaxMessageLength, 0x7FFFFFDCU); // 2^31 - 36
    EXPECT_EQ(AES::MaxFramedLength, 0x7FFFFFE0U);  // 2^31 - 32
    EXPECT_EQ(static_cast<std::size_t>(AES::paddedLength(AES::MaxMessageLength)), AES::MaxFramedLength);
    EXPECT_EQ(errorRaisedBy([] { (void)AES::paddedLength(AES::MaxMessageLength + 1); }), ErrorNumber::Overflow);
    struct Row
    {
        std::size_t total;
        bool ciphertext;
    };
    // 2^32 where a size holds it, the largest size where it does not (the 32-bit WebAssembly build).
    const auto beyond32Bits = static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t{1} << 32, SIZE_MAX));
    // 0x80000000 is a multiple of 32 and is refused only for being above MaxFramedLength, whereas
    // 0x7FFFFFFF is already no whole number of blocks. 2^32 would look like 0 if it were cut to 32
    // bits.
    for (const Row row : {Row{0, false}, Row{4, false}, Row{31, false}, Row{32, true}, Row{33, false}, Row{64, true},
                          Row{0x7FFFFFC0, true}, Row{0x7FFFFFE0, true}, Row{0x7FFFFFFF, false}, Row{0x80000000, false},
                          Row{beyond32Bits, false}}) {
        EXPECT_EQ(AES::isCiphertextLength(row.total), row.ciphertext) << row.total << " bytes";
    }
}

TEST(Framing, onlyTheFirst32PasswordBytesCountAndShortOnesAreZeroFilled)
{
    const ByteArray message = counting(40);
    const ByteArray thirtyTwo = counting(32, 0x61);
    const ByteArray longer = ByteArray::copyOf(counting(45, 0x61).bytes());
    AES aes;
    // Both passwords count up from 0x61, so they share their first 32 bytes and the 13 extra ones
    // must make no difference.
    EXPECT_EQ(aes.EncryptData(message, thirtyTwo), aes.EncryptData(message, longer));

    const ByteArray shortPassword = counting(5, 0x61);
    ByteArray zeroFilled = ByteArray::zeroed(32);
    std::memcpy(zeroFilled.data(), shortPassword.data(), 5);
    EXPECT_EQ(aes.EncryptData(message, shortPassword), aes.EncryptData(message, zeroFilled));

    // A password with bounds but no byte is the all-zero key.
    const ByteArray ciphertext = aes.EncryptData(message, ByteArray::zeroed(0));
    EXPECT_EQ(ciphertext, aes.EncryptData(message, ByteArray::zeroed(32)));
    EXPECT_EQ(aes.DecryptData(ciphertext, ByteArray::zeroed(0)), message);
}

// Only ciphertext may be released without the wipe: the result of EncryptData, and nothing made of it.
TEST(Framing, theCiphertextAloneIsReleasedUnwiped)
{
    AES aes;
    const ByteArray message = ByteArray::copyOf(std::array<Byte, 40>{1, 2, 3});
    ByteArray ciphertext = aes.EncryptData(message, password());
    ASSERT_EQ(ciphertext.size(), 64U);
    EXPECT_FALSE(ciphertext.wipedOnRelease());
    EXPECT_TRUE(aes.DecryptData(ciphertext, password()).wipedOnRelease()) << "the message";
    // Copying must not carry the unwiped mark along; only a move does.
    EXPECT_TRUE(ByteArray(ciphertext).wipedOnRelease()) << "a copy";
    ByteArray moved = std::move(ciphertext);
    EXPECT_FALSE(moved.wipedOnRelease()) << "the array moved to";
    // Moves from the emptied array on purpose: the mark has to leave with the bytes, or an array
    // reused for a message would inherit it.
    ByteArray reused = std::move(ciphertext);
    EXPECT_TRUE(reused.wipedOnRelease()) << "the array moved from";
    EXPECT_TRUE(message.wipedOnRelease());
}

TEST(Framing, equalBlocksGiveEqualCiphertextAndRepeatedCallsAgree)
{
    // Bytes 28..59 and 60..91 of the message are blocks 1 and 2 of the framed message.
    ByteArray message = ByteArray::zeroed(92);
    for (std::size_t i = 28; i < 92; ++i) {
        // The pattern repeats every 32 bytes, so message bytes 28 and 60 are both 28 and the two
        // blocks are equal. With the prefix, 92 + 4 = 96 bytes fill three blocks without any fill.
        message[i] = static_cast<Byte>(i % 32);
    }
    AES aes;
    const ByteArray first = aes.EncryptData(message, password());
    ASSERT_EQ(first.size(), 96U);
    // Equal blocks encrypt alike because neither the position nor the block before enters the
    // result.
    EXPECT_EQ(0, std::memcmp(first.data() + 32, first.data() + 64, 32));
    EXPECT_NE(0, std::memcmp(first.data(), first.data() + 32, 32));
    // A second object must give the same bytes, so nothing random and nothing left from earlier
    // calls goes into a ciphertext.
    AES other;
    EXPECT_EQ(other.EncryptData(message, password()), first);
}

TEST(Framing, aChangedByteOutsideTheFirstBlockChangesOnlyItsBlock)
{
    const ByteArray message = counting(200);
    AES aes;
    const ByteArray ciphertext = aes.EncryptData(message, password());
    ASSERT_EQ(ciphertext.size(), 224U);
    // The first byte of block 1, one inside block 3, and the last byte of block 6, which lies in
    // the fill. Block 0 is left out because damage there would garble the prefix, and the length
    // test would then almost surely fail.
    for (const std::size_t changed : {std::size_t{32}, std::size_t{100}, std::size_t{223}}) {
        ByteArray damaged = ciphertext;
        damaged[changed] ^= 0x01;
        const ByteArray decrypted = aes.DecryptData(damaged, password());
        ASSERT_EQ(decrypted.size(), message.size());
        const std::size_t block = changed / 32;
        for (std::size_t i = 0; i < message.size(); ++i) {
            // Message byte i sits at i + 4 in the framed message, after the prefix.
            const bool inBlock = (i + 4) / 32 == block;
            if (!inBlock) {
                EXPECT_EQ(decrypted[i], message[i]) << "byte " << i << " after changing " << changed;
            }
        }
        // Block b starts at message byte 32b - 4. For block 6 that is 188, so only 12 of the 200
        // message bytes are left to compare.
        EXPECT_NE(0, std::memcmp(decrypted.data() + block * 32 - 4, message.data() + block * 32 - 4,
                                 std::min<std::size_t>(32, message.size() - (block * 32 - 4))));
    }
}

TEST(Framing, acceptsPrefixesFromOneToTheEndOfTheData)
{
    AES aes;
    const ByteArray filled = aes.DecryptData(encryptFramed(framedWithPrefix(64, 60), password()), password());
    ASSERT_EQ(filled.size(), 60U);
    EXPECT_EQ(0, std::memcmp(filled.data(), framedWithPrefix(64, 60).data() + 4, 60));
    // The bytes after the one-byte message are pattern, not zeros, and the message is still
    // accepted: decryption does not check the fill.
    EXPECT_EQ(aes.DecryptData(encryptFramed(framedWithPrefix(32, 1), password()), password()).size(), 1U);
}

TEST(Framing, rejectsPrefixesOutOfRange)
{
    AES aes;
    // In 64 bytes the largest valid prefix is 60, so 61 is one too many. The values from
    // 0x80000000 up are negative when read as signed; 0xFFFFFFC4 is then -60, whose size would fit
    // if the sign were lost.
    for (const std::uint32_t prefix : {0U, 61U, 0x7FFFFFFFU, 0x80000000U, 0xFFFFFFFFU, 0xFFFFFFC4U}) {
        const ByteArray ciphertext = encryptFramed(framedWithPrefix(64, prefix), password());
        EXPECT_FALSE(aes.DecryptData(ciphertext, password()).hasBounds()) << std::hex << prefix;
    }
}

TEST(Framing, rejectsCiphertextLengthsThatAreNotWholeBlocksBeforeAnyKeyWork)
{
    for (const std::size_t length : {std::size_t{31}, std::size_t{33}, std::size_t{1}, std::size_t{65}}) {
        // A new object for each length, since tables or a key left from an earlier call would hide
        // whether this one did any work.
        AES aes;
        EXPECT_FALSE(aes.DecryptData(ByteArray::zeroed(length), password()).hasBounds()) << length;
        AESProbe p(aes);
        // A built S-box has a nonzero first entry, so 0 here means gentables has not run.
        EXPECT_EQ(p.SBox()[0], 0) << "tables were built for " << length << " bytes";
        EXPECT_EQ(p.Nb(), 0) << "a key was expanded for " << length << " bytes";
    }
    // An empty ciphertext passes the length test, goes through the key work and fails after it.
    AES aes;
    EXPECT_FALSE(aes.DecryptData(ByteArray::zeroed(0), password()).hasBounds());
    // Nb is 8 only after gkey, which proves that the empty ciphertext got as far as the key work.
    EXPECT_EQ(AESProbe(aes).Nb(), 8);
}

TEST(Framing, failsWithUnsetForUnsetArgumentsAndEmptyMessages)
{
    AES aes;
    const ByteArray message = counting(10);
    // ByteArray{} has no bounds, while zeroed(0) has bounds but no byte. Both fail as a message;
    // as a password only the first does.
    EXPECT_FALSE(aes.EncryptData(ByteArray{}, password()).hasBounds());
    EXPECT_FALSE(aes.EncryptData(message, ByteArray{}).hasBounds());
    EXPECT_FALSE(aes.EncryptData(ByteArray::zeroed(0), password()).hasBounds());
    const ByteArray ciphertext = aes.EncryptData(message, password());
    EXPECT_FALSE(aes.DecryptData(ByteArray{}, password()).hasBounds());
    EXPECT_FALSE(aes.DecryptData(ciphertext, ByteArray{}).hasBounds());
    // The arguments are left as they were.
    EXPECT_EQ(message, counting(10));
    EXPECT_EQ(aes.DecryptData(ciphertext, password()), message);
}

TEST(Framing, aWrongPasswordUsuallyFailsTheLengthTest)
{
    AES aes;
    const ByteArray message = counting(100);
    // 100 + 4 bytes frame to 128, so a prefix from 1 to 124 would be accepted.
    const ByteArray ciphertext = aes.EncryptData(message, password());
    int accepted = 0;
    for (int i = 0; i < 200; ++i) {
        ByteArray wrong = password();
        // i + 1 runs from 1 to 200 and is never 0, so the first byte always differs from the real
        // password. The keys are the same in every run, so the outcome does not vary.
        wrong[0] = static_cast<Byte>(wrong[0] ^ (i + 1));
        wrong[1] = static_cast<Byte>(i);
        const ByteArray result = aes.DecryptData(ciphertext, wrong);
        if (result.hasBounds()) {
            ++accepted;
            EXPECT_NE(result, message);
        }
    }
    // A random prefix lands in 1..124 about once in 35 million tries.
    EXPECT_EQ(accepted, 0);
}

// The steps large callers use: any piece of the ciphertext framed and encrypted on its own, the blocks
// in one call, and decryption in place, all with the bytes of EncryptData and DecryptData.
TEST(Framing, piecesInPlaceGiveTheBytesOfTheWholeCalls)
{
    for (const std::size_t length :
         {std::size_t{1}, std::size_t{28}, std::size_t{29}, std::size_t{60}, std::size_t{61}, std::size_t{1000}}) {
        const ByteArray message = counting(length, 0x21);
        AES aes;
        const ByteArray whole = aes.EncryptData(message, password());
        // The piece and block calls take no password and work with the key set here, so this has
        // to come before them.
        aes.prepareKey(password().bytes());
        // 96 need not divide the total: 1000 bytes frame to 1024, which is ten pieces of 96 and a
        // last one of 64. A 32-byte ciphertext is a single short piece.
        for (const std::size_t pieceSize : {std::size_t{32}, std::size_t{96}, whole.size()}) {
            ByteArray pieces = ByteArray::zeroed(whole.size());
            // With nonzero bytes in the buffer, the comparison fails if EncryptPiece leaves the
            // fill to whatever was there before.
            std::fill_n(pieces.data(), pieces.size(), Byte{0xA5}); // what a reused buffer holds
            for (std::size_t offset = 0; offset < pieces.size(); offset += pieceSize) {
                const std::size_t size = std::min(pieceSize, pieces.size() - offset);
                aes.EncryptPiece(message.bytes(), offset, pieces.bytes().subspan(offset, size));
            }
            EXPECT_EQ(pieces, whole) << length << " bytes in pieces of " << pieceSize;
        }
        EXPECT_EQ(encryptFramed(framedMessageOf(whole, password()), password()), whole);

        ByteArray inPlace = whole;
        // Only the cipher is undone here: the prefix and the fill stay in the buffer, and the
        // caller finds the message length with declaredLength.
        aes.DecryptBlocks(inPlace.bytes());
        EXPECT_EQ(inPlace, framedMessageOf(whole, password()));
        EXPECT_EQ(AES::declaredLength(inPlace.bytes(), inPlace.size()), length);
        aes.EncryptBlocks(inPlace.bytes());
        EXPECT_EQ(inPlace, whole);
    }
}

TEST(Framing, piecesInPlaceFailWhereTheWholeCallsDo)
{
    AES aes;
    aes.prepareKey(password().bytes());
    const ByteArray message = counting(40);
    ByteArray out = counting(64, 0x70);
    const ByteArray before = out;
    // Yields the error number raised, or nullopt on success. It writes into the shared out, whose
    // comparison with before then shows whether a refused call touched the buffer.
    const auto piece = [&](std::span<const Byte> m, std::size_t offset, std::size_t size) {
        return errorRaisedBy([&] { aes.EncryptPiece(m, offset, out.bytes().first(size)); });
    };
    // The valid case comes first: 40 + 4 bytes frame to 64. out is restored afterwards, so the
    // comparisons below start from known bytes.
    EXPECT_EQ(piece(message.bytes(), 0, 64), std::nullopt);
    out = before;
    EXPECT_EQ(piece({}, 0, 32), ErrorNumber::SubscriptOutOfRange) << "a message without any byte";
    EXPECT_EQ(piece(message.bytes(), 64, 32), ErrorNumber::SubscriptOutOfRange) << "past the framed message";
    // Bytes 16 to 47 lie within the framed message, so it is the offset alone that is refused.
    EXPECT_EQ(piece(message.bytes(), 16, 32), ErrorNumber::SubscriptOutOfRange) << "not on a block";
    EXPECT_EQ(piece(message.bytes(), 0, 40), ErrorNumber::SubscriptOutOfRange) << "not whole blocks";
    EXPECT_EQ(out, before);
    EXPECT_EQ(errorRaisedBy([&] { aes.EncryptBlocks(out.bytes().first(33)); }), ErrorNumber::SubscriptOutOfRange);
    EXPECT_EQ(errorRaisedBy([&] { aes.DecryptBlocks(out.bytes().first(31)); }), ErrorNumber::SubscriptOutOfRange);
    EXPECT_EQ(out, before);
    // The span claims far more than the 40 bytes behind it, so the length has to be refused before
    // the data is touched.
    const std::span<const Byte> tooLong(message.data(), std::size_t{0x7FFFFFDD}); // never read
    EXPECT_EQ(piece(tooLong, 0, 32), ErrorNumber::Overflow);

    // The declared length is read as DecryptData reads it.
    struct Row
    {
        std::uint32_t prefix;
        std::size_t total;
        std::size_t length;
    };
    // 0 stands for no valid length, as for prefix 29 in 32 bytes, where at most 28 fit. In the
    // last row total is far larger than the 32 bytes passed in, so the first decrypted block is
    // enough to learn the length of a long message.
    for (const Row row : {Row{1, 32, 1}, Row{28, 32, 28}, Row{29, 32, 0}, Row{60, 64, 60}, Row{0, 64, 0},
                          Row{0x80000000U, 64, 0}, Row{0xFFFFFFFFU, 64, 0}, Row{0x7FFFFFDC, 0x7FFFFFE0, 0x7FFFFFDC}}) {
        EXPECT_EQ(AES::declaredLength(framedWithPrefix(32, row.prefix).bytes(), row.total), row.length)
            << std::hex << row.prefix << " in " << row.total;
    }
}

} // namespace
} // namespace zentrax
