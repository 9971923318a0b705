// SPDX-License-Identifier: MIT
// The engine's paths against the table-driven rounds: the same bytes for every run of blocks in both
// directions, whole messages framed and unframed alike, and how the path is chosen and refused.
#include "cipher/aes.h"
#include "cipher/engine.h"
#include "cipher/processor.h"
#include "cipher/rijndael256.h"
#include "codec/hexkernels.h"
#include "tests/cipher/aesprobe.h"
#include "tests/support/enginepaths.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace zentrax {
namespace {

using testing::ActivePath;

ByteArray randomBytes(std::mt19937& random, std::size_t size)
{
    ByteArray bytes = ByteArray::zeroed(size);
    for (Byte& b : bytes.bytes()) {
        b = static_cast<Byte>(random());
    }
    return bytes;
}

// Block counts on both sides of every group the variants form (eight, two and one blocks in
// flight), a few random ones, and the largest the differential test goes to.
std::vector<std::size_t> blockCounts(std::mt19937& random)
{
    std::vector<std::size_t> counts = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 23, 24, 25, 31, 32, 33};
    counts.insert(counts.end(), {4095, 4096});
    std::uniform_int_distribution<std::size_t> any(1, 4096);
    for (int i = 0; i < 6; ++i) {
        counts.push_back(any(random));
    }
    return counts;
}

// The reference: each 32-byte block on its own through the table-driven Encrypt or Decrypt.
ByteArray byTables(const AES& aes, const ByteArray& blocks, bool encrypt)
{
    const ActivePath tables(engine::Path::Table);
    return testing::blockByBlock(aes, blocks, encrypt);
}

// Run once per path but the tables: the table path is the reference the others are held to.
class PathBesideTheTables : public testing::EachEnginePath
{
};

TEST_P(PathBesideTheTables, transformsEveryRunOfBlocksAsTheTablesDoInPlaceOrNot)
{
    std::mt19937 random(20261222);
    for (const std::size_t count : blockCounts(random)) {
        for (const int nk : {4, 6, 8}) {
            AES aes;
            aes.gentables();
            aes.gkey(8, nk, randomBytes(random, 4 * static_cast<std::size_t>(nk)));
            const AESProbe probe(aes);
            const ByteArray blocks = randomBytes(random, 32 * count);
            const ByteArray encrypted = byTables(aes, blocks, true);
            const ByteArray decrypted = byTables(aes, blocks, false);

            ByteArray out = ByteArray::zeroed(blocks.size());
            probe.EncryptBlocks(blocks.data(), out.data(), count);
            EXPECT_EQ(out, encrypted) << count << " blocks, nk " << nk;
            probe.DecryptBlocks(blocks.data(), out.data(), count);
            EXPECT_EQ(out, decrypted) << count << " blocks, nk " << nk;

            ByteArray inPlace = blocks;
            probe.EncryptBlocks(inPlace.data(), inPlace.data(), count);
            EXPECT_EQ(inPlace, encrypted) << count << " blocks in place, nk " << nk;
            probe.DecryptBlocks(inPlace.data(), inPlace.data(), count);
            EXPECT_EQ(inPlace, blocks) << count << " blocks in place, nk " << nk;
        }
    }
}

TEST_P(PathBesideTheTables, framesAndUnframesEveryMessageAsTheTablesDo)
{
    std::mt19937 random(20261223);
    std::uniform_int_distribution<std::size_t> passwordLength(0, 40);
    for (const std::size_t count : blockCounts(random)) {
        // The message that fills count blocks exactly, and one a byte longer.
        for (const std::size_t length : {32 * count - 4, 32 * count - 3}) {
            const ByteArray message = randomBytes(random, length);
            const ByteArray password = randomBytes(random, passwordLength(random));
            const ByteArray otherPassword = randomBytes(random, 32);
            AES aes;
            ByteArray ciphertext;
            ByteArray wrong;
            {
                const ActivePath tables(engine::Path::Table);
                ciphertext = aes.EncryptData(message, password);
                wrong = aes.DecryptData(ciphertext, otherPassword);
            }
            ASSERT_TRUE(ciphertext.hasBounds()) << length;
            EXPECT_EQ(aes.EncryptData(message, password), ciphertext) << length << " bytes";
            EXPECT_EQ(aes.DecryptData(ciphertext, password), message) << length << " bytes";
            EXPECT_EQ(aes.DecryptData(ciphertext, otherPassword), wrong) << length << " bytes, wrong password";
        }
    }
}

TEST_P(PathBesideTheTables, transformsASingleBlockAndLeavesTheBytesAfterItAlone)
{
    std::mt19937 random(20261224);
    AES aes;
    aes.gentables();
    aes.gkey(8, 8, randomBytes(random, 32));
    const ByteArray buffer = randomBytes(random, 40);
    const ByteArray expected = byTables(aes, ByteArray::copyOf(buffer.bytes().first(32)), true);

    ByteArray block = buffer;
    aes.Encrypt(block);
    EXPECT_EQ(ByteArray::copyOf(block.bytes().first(32)), expected);
    EXPECT_EQ(0, std::memcmp(block.data() + 32, buffer.data() + 32, 8));
    aes.Decrypt(block);
    EXPECT_EQ(block, buffer);
}

// Keys of every length for blocks of every length: the published ones (their first 32 bytes, zero-filled),
// all zeros, all ones and random ones. The two objects are reused from key to key, so the words past a
// schedule's end, which gkey leaves as an earlier key wrote them, are compared too.
TEST_P(PathBesideTheTables, expandsEveryKeyAsTheTablesDoWordForWord)
{
    std::mt19937 random(20261225);
    std::vector<ByteArray> keys = {ByteArray::zeroed(32), ByteArray::copyOf(std::vector<Byte>(32, 0xFF))};
    // The data files and the field of their lines that holds the key.
    const std::pair<const char*, std::size_t> files[] = {{"fips197-key-expansion.txt", 1}, {"rijndael-blocks.txt", 2}};
    for (const auto& [file, field] : files) {
        for (const std::string& line : testing::dataLines(file)) {
            const ByteArray published = testing::bytesFromHex(testing::split(line, ' ').at(field));
            ByteArray key = ByteArray::zeroed(32);
            std::copy_n(published.data(), std::min<std::size_t>(published.size(), 32), key.data());
            keys.push_back(key);
        }
    }
    for (int i = 0; i < 40; ++i) {
        keys.push_back(randomBytes(random, 32));
    }
    AES onPath;
    AES tables;
    onPath.gentables();
    tables.gentables();
    const AESProbe path(onPath);
    AESProbe table(tables);
    for (int nb = 4; nb <= 8; ++nb) {
        for (int nk = 4; nk <= 8; ++nk) {
            for (std::size_t k = 0; k < keys.size(); ++k) {
                onPath.gkey(nb, nk, keys[k]);
                table.gkey(engine::Path::Table, nb, nk, keys[k]);
                ASSERT_EQ(path.Nr(), table.Nr());
                ASSERT_EQ(path.EncShiftIndex(), table.EncShiftIndex());
                ASSERT_EQ(path.DecShiftIndex(), table.DecShiftIndex());
                ASSERT_EQ(path.EncKeySchedule(), table.EncKeySchedule())
                    << "nb " << nb << ", nk " << nk << ", key " << k;
                ASSERT_EQ(path.DecKeySchedule(), table.DecKeySchedule())
                    << "nb " << nb << ", nk " << nk << ", key " << k;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, PathBesideTheTables,
                         ::testing::Values(engine::Path::Vperm, engine::Path::AesNi, engine::Path::Vaes,
                                           engine::Path::ArmCe),
                         testing::pathTestName);

TEST(EnginePath, startsOnTheForcedPathOrElseTheFastestOffered)
{
    const char* forced = std::getenv("ZENTRAX_ENGINE");
    if (forced != nullptr && *forced != '\0') {
        EXPECT_EQ(engine::pathName(engine::activePath()), forced);
    } else if (engine::offered(engine::Path::Vaes)) {
        EXPECT_EQ(engine::activePath(), engine::Path::Vaes);
    } else if (engine::offered(engine::Path::AesNi)) {
        EXPECT_EQ(engine::activePath(), engine::Path::AesNi);
    } else if (engine::offered(engine::Path::ArmCe)) {
        EXPECT_EQ(engine::activePath(), engine::Path::ArmCe);
    } else if (engine::offered(engine::Path::Vperm)) {
        EXPECT_EQ(engine::activePath(), engine::Path::Vperm);
    } else {
        EXPECT_EQ(engine::activePath(), engine::Path::Table);
    }
    EXPECT_TRUE(engine::refusal().empty()) << "the test program should have stopped: " << engine::refusal();
}

// The runs of this suite under an emulated processor name the path it must start on (tests/CMakeLists.txt).
TEST(EnginePath, startsOnThePathTheEmulatedProcessorGetsByDefault)
{
    const char* expected = std::getenv("ZENTRAX_EXPECTED_PATH");
    if (expected == nullptr) {
        GTEST_SKIP() << "not run under an emulated processor";
    }
    EXPECT_EQ(engine::pathName(engine::activePath()), expected);
    EXPECT_EQ(processor::reported().vectorPermute, std::string_view(expected) != "table");
    EXPECT_FALSE(processor::reported().aesni);
}

TEST(EnginePath, aLoneBlockRunsOnAesNiWhereVaesIsActive)
{
    struct Row
    {
        engine::Path active;
        engine::Path loneBlock;
    };
    const Row rows[] = {{engine::Path::Table, engine::Path::Table},
                        {engine::Path::Vperm, engine::Path::Vperm},
                        {engine::Path::AesNi, engine::Path::AesNi},
                        {engine::Path::Vaes, engine::Path::AesNi}};
    for (const Row& row : rows) {
        if (engine::offered(row.active) && engine::offered(row.loneBlock)) {
            const ActivePath active(row.active);
            EXPECT_EQ(engine::activePathForOneBlock(), row.loneBlock) << engine::pathName(row.active);
        }
    }
}

// ZENTRAX_ENGINE=table runs the program as on a processor without vector instructions: the digit loops
// too, while the tests may still switch to every path the processor has. The forced runs show both sides.
TEST(EnginePath, theTablePathForcedKeepsTheDigitLoopsPortable)
{
    const char* forced = std::getenv("ZENTRAX_ENGINE");
    const bool tables = forced != nullptr && std::string_view(forced) == "table";
    const processor::Features& reported = processor::reported();
    EXPECT_EQ(processor::chosen().vectorPermute, reported.vectorPermute && !tables);
    EXPECT_EQ(processor::chosen().aesni, reported.aesni && !tables);
    EXPECT_EQ(processor::chosen().avx2, reported.avx2 && !tables);
    EXPECT_EQ(processor::chosen().vaes, reported.vaes && !tables);
    EXPECT_EQ(processor::chosen().armce, reported.armce && !tables);
    EXPECT_STREQ(hexkernels::chosen().name, reported.avx2 && !tables ? "avx2" : "portable");
    EXPECT_EQ(engine::offered(engine::Path::Vaes), reported.vaes && !engine::failedStartCheck(engine::Path::Vaes));
}

TEST(EnginePath, everyPathTheProcessorHasPassesTheStartUpCheck)
{
    for (const engine::Path path : engine::AllPaths) {
        EXPECT_FALSE(engine::failedStartCheck(path)) << engine::pathName(path) << ": " << engine::whyNotOffered(path);
    }
}

// The forced runs of the test programs are skipped, not failed, when the refusal begins with one of the
// words CTest is given (tests/CMakeLists.txt): so only a lack may begin so, never a failed start-up check.
bool skipsAForcedRun(std::string_view refusal)
{
    const std::string_view lacking = ZENTRAX_LACKING_REFUSALS;
    for (std::size_t from = 0; from <= lacking.size();) {
        const std::size_t bar = std::min(lacking.find('|', from), lacking.size());
        if (refusal.starts_with(lacking.substr(from, bar - from))) {
            return true;
        }
        from = bar + 1;
    }
    return false;
}

TEST(EnginePath, onlyALackingPathIsRefusedInTheWordsThatSkipAForcedRun)
{
    for (const engine::Path path : engine::AllPaths) {
        const rijndael256::Variant& row = rijndael256::variantOf(path);
        if (row.needs == nullptr) {
            EXPECT_TRUE(engine::offered(path)) << row.name;
            continue;
        }
        EXPECT_TRUE(skipsAForcedRun(row.whenLacking)) << row.name << ": " << row.whenLacking;
        EXPECT_FALSE(skipsAForcedRun(row.whenFailing)) << row.name << ": " << row.whenFailing;
    }
}

TEST(EnginePath, keepsItsPathWhenAskedForOneTheProcessorLacks)
{
    EXPECT_TRUE(engine::offered(engine::Path::Table));
    bool lacking = false;
    for (const engine::Path path : engine::AllPaths) {
        EXPECT_EQ(engine::offered(path), engine::whyNotOffered(path).empty()) << engine::pathName(path);
        if (!engine::offered(path)) {
            lacking = true;
            const engine::Path before = engine::activePath();
            EXPECT_FALSE(engine::usePath(path)) << engine::pathName(path);
            EXPECT_EQ(engine::activePath(), before);
        }
    }
    if (!lacking) {
        GTEST_SKIP() << "this processor offers every path";
    }
}

} // namespace
} // namespace zentrax
