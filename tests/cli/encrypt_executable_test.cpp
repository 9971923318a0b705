// SPDX-License-Identifier: MIT
// zentrax-cli encrypt end to end: the project's codec vectors both ways in UTF-8 and UTF-16LE, the
// window's line breaks, wrapped digits, a leading byte-order mark and a multi-megabyte round trip.
#include "tests/cli/clichild.h"
#include "tests/support/childprocess.h"
#include "tests/support/codecvectors.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace zentrax {
namespace {

using namespace std::string_literals;
using testing::ChildResult;

// ---- The codec vectors, both directions, through both text encodings

struct VectorRun
{
    testing::CodecVector row;
    bool utf16le;
};

void PrintTo(const VectorRun& v, std::ostream* os)
{
    *os << v.row.note << (v.utf16le ? " (--utf16le)" : " (UTF-8)");
}

std::vector<VectorRun> vectorRuns()
{
    std::vector<VectorRun> runs;
    for (const testing::CodecVector& row : testing::codecVectors()) {
        // A text with an unpaired surrogate has no UTF-8 form; such rows run with --utf16le only.
        if (utf8Of(row.text)) {
            runs.push_back({row, false});
        }
        runs.push_back({row, true});
    }
    return runs;
}

class CodecVectors : public ::testing::TestWithParam<VectorRun>
{
protected:
    [[nodiscard]] std::vector<std::string> environment() const
    {
        const std::optional<std::string> password = utf8Of(GetParam().row.password);
        return password ? std::vector{passwordVariable(*password)} : std::vector<std::string>{};
    }
    [[nodiscard]] std::vector<std::string> arguments(const char* command) const
    {
        std::vector<std::string> a{command};
        if (GetParam().utf16le) {
            a.emplace_back("--utf16le");
        }
        return a;
    }
    [[nodiscard]] std::string textBytes() const
    {
        return GetParam().utf16le ? utf16leOf(GetParam().row.text) : *utf8Of(GetParam().row.text);
    }
};

TEST_P(CodecVectors, encryptWritesTheKnownCiphertextTextAndALineFeed)
{
    ASSERT_FALSE(environment().empty());
    const ChildResult r = runCli(arguments("encrypt"), textBytes(), environment());
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, GetParam().row.ciphertext + "\n");
    EXPECT_EQ(r.err, "");
}

TEST_P(CodecVectors, decryptWritesTheTextAndNothingElse)
{
    const ChildResult r = runCli(arguments("decrypt"), GetParam().row.ciphertext + "\n", environment());
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, textBytes());
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Rows, CodecVectors, ::testing::ValuesIn(vectorRuns()));
// ---- Line breaks

TEST(LineBreaks, withCrLfEncryptMakesTheWindowsCiphertextFromLineFeeds)
{
    const std::u16string windowText = u"line one\r\nline two\r\n"; // the "line breaks as CR LF" row
    const std::string expected = ciphertextFor(windowText, u"crlf") + "\n";
    for (const std::string& input : {"line one\nline two\n"s, "line one\r\nline two\n"s, "line one\r\nline two\r\n"s}) {
        const ChildResult r = runCli({"encrypt", "--crlf"}, input, {passwordVariable("crlf")});
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(r.out, expected) << input;
    }
}

TEST(LineBreaks, passAsTheyAreWithoutCrLf)
{
    const std::string text = "one\ntwo\r\nthree\rfour\n";
    const ChildResult encrypted = runCli({"encrypt"}, text, {passwordVariable("pw")});
    ASSERT_EQ(encrypted.exitStatus, 0) << encrypted.err;
    EXPECT_EQ(encrypted.out, ciphertextFor(u"one\ntwo\r\nthree\rfour\n", u"pw") + "\n");
    const ChildResult decrypted = runCli({"decrypt"}, encrypted.out, {passwordVariable("pw")});
    EXPECT_EQ(decrypted.exitStatus, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, text);
}
// encrypt --wrap COLUMNS writes lines of that many digits, as base64 -w does: the last line ends with the
// one line feed, a full last line gets no empty line after it, and 0 is one line.
TEST(Wrap, writesTheDigitsInLinesOfTheColumnsGiven)
{
    const std::string h = ciphertextFor(std::u16string(20, u'a'), u"pw"); // two blocks: 128 digits
    ASSERT_EQ(h.size(), 128U);
    struct Row
    {
        const char* columns;
        std::string out;
    };
    const Row rows[] = {
        {"0", h + "\n"},
        {"64", h.substr(0, 64) + "\n" + h.substr(64) + "\n"},
        {"100", h.substr(0, 100) + "\n" + h.substr(100) + "\n"},
        {"128", h + "\n"},
        {"500", h + "\n"},
        {"50", h.substr(0, 50) + "\n" + h.substr(50, 50) + "\n" + h.substr(100) + "\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.columns);
        const ChildResult r =
            runCli({"encrypt", "--wrap", row.columns}, std::string(20, 'a'), {passwordVariable("pw")});
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(r.out, row.out);
    }
}

// The digits come in pieces of a mebibyte and more; the lines run on across them.
TEST(Wrap, runsLinesOnAcrossThePiecesOfALargeText)
{
    const std::string text(3'000'000, 'z');
    const ChildResult one = runCli({"encrypt"}, text, {passwordVariable("pw")});
    const ChildResult wrapped = runCli({"encrypt", "--wrap=76"}, text, {passwordVariable("pw")});
    ASSERT_EQ(one.exitStatus, 0) << one.err;
    ASSERT_EQ(wrapped.exitStatus, 0) << wrapped.err;
    std::string joined;
    std::size_t lines = 0;
    bool allFull = true;
    for (std::size_t at = 0; at < wrapped.out.size(); ++lines) {
        const std::size_t end = wrapped.out.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        const bool last = end + 1 == wrapped.out.size();
        allFull = allFull && (last ? end - at <= 76 : end - at == 76);
        joined.append(wrapped.out, at, end - at);
        at = end + 1;
    }
    EXPECT_TRUE(allFull);
    EXPECT_EQ(joined + "\n", one.out);
    EXPECT_EQ(lines, (one.out.size() - 1 + 75) / 76);
}
TEST(Utf8, keepsALeadingByteOrderMarkAsPartOfTheText)
{
    const std::string bytes = "\xEF\xBB\xBFHi";
    const ChildResult encrypted = runCli({"encrypt"}, bytes, {passwordVariable("pw")});
    EXPECT_EQ(encrypted.exitStatus, 0) << encrypted.err;
    EXPECT_EQ(encrypted.out, ciphertextFor(u"\uFEFFHi", u"pw") + "\n");
    const ChildResult decrypted = runCli({"decrypt"}, encrypted.out, {passwordVariable("pw")});
    EXPECT_EQ(decrypted.out, bytes);
}
// ---- Large texts

TEST(LargeText, ofSeveralMegabytesRoundTripsAndMatchesTheCodec)
{
    // About 3 MB of UTF-8: ASCII, two-, three- and four-byte characters and line breaks.
    const std::u16string alphabet = u"abc xyz\n\u00E4\u00DF\u20AC\u4F60\U0001F600";
    std::mt19937 random(6);
    std::u16string text;
    while (text.size() < 1'600'000) {
        const std::size_t k = random() % 11;
        text += k < 10 ? alphabet.substr(k, 1) : alphabet.substr(10, 2); // the last is a surrogate pair
    }
    const std::string utf8 = *utf8Of(text);
    ASSERT_GT(utf8.size(), 2'000'000U);

    const ChildResult encrypted = runCli({"encrypt"}, utf8, {passwordVariable("big")});
    ASSERT_EQ(encrypted.exitStatus, 0) << encrypted.err;
    const std::string expected = ciphertextFor(text, u"big") + "\n";
    EXPECT_EQ(encrypted.out.size(), expected.size());
    EXPECT_TRUE(encrypted.out == expected) << "the ciphertext text differs from the codec's";

    const ChildResult decrypted = runCli({"decrypt"}, encrypted.out, {passwordVariable("big")});
    ASSERT_EQ(decrypted.exitStatus, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out.size(), utf8.size());
    EXPECT_TRUE(decrypted.out == utf8) << "the round trip changed the text";
}

} // namespace
} // namespace zentrax
