// SPDX-License-Identifier: MIT
// zentrax-cli decrypt end to end: what it takes around and among the digits, its input refused as
// soon as it can no longer become ciphertext text, the window's line breaks undone, the texts only
// UTF-16LE can carry, and a text written in pieces.
#include "tests/cli/clichild.h"
#include "tests/support/childprocess.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace zentrax {
namespace {

using testing::ChildResult;
using testing::ChildRun;

// ---- What decrypt accepts around the digits

struct SurroundedDigits
{
    const char* name;
    std::string input;
};

void PrintTo(const SurroundedDigits& s, std::ostream* os)
{
    *os << s.name;
}

std::string lowerCase(std::string s)
{
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

class DecryptInput : public ::testing::TestWithParam<SurroundedDigits>
{
};

TEST_P(DecryptInput, acceptsAsciiWhiteSpaceAroundTheDigitsAndEitherCase)
{
    const ChildResult r = runCli({"decrypt"}, GetParam().input, {passwordVariable("secret")});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, "Hello");
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecryptInput,
    ::testing::Values(SurroundedDigits{"bare digits", HelloCiphertext},
                      SurroundedDigits{"as echo writes it", HelloCiphertext + "\n"},
                      SurroundedDigits{"as a Windows file holds it", HelloCiphertext + "\r\n"},
                      SurroundedDigits{"every ASCII blank around", " \t\r\n\v\f" + HelloCiphertext + "\f\v\n\r\t "},
                      SurroundedDigits{"lower case", lowerCase(HelloCiphertext) + "\n"},
                      // As the editors of Windows save it: a UTF-8 byte-order mark, or UTF-16 of either byte order
                      // after its mark, the same digits.
                      SurroundedDigits{"after a UTF-8 byte-order mark", "\xEF\xBB\xBF" + HelloCiphertext + "\r\n"},
                      SurroundedDigits{"UTF-16LE after its mark",
                                       "\xFF\xFE" + utf16leOf(asUnits(HelloCiphertext + "\r\n"))},
                      SurroundedDigits{"UTF-16BE after its mark", "\xFE\xFF" + utf16beOf(asUnits(HelloCiphertext))},
                      SurroundedDigits{"UTF-16LE with Unicode white space before the digits",
                                       "\xFF\xFE" + utf16leOf(u"\uFEFF \u3000") + utf16leOf(asUnits(HelloCiphertext))},
                      // White space is Unicode's around the digits: a no-break space, U+3000, a byte-order mark.
                      SurroundedDigits{"Unicode white space around",
                                       "\xC2\xA0\xE3\x80\x80" + HelloCiphertext + "\xEF\xBB\xBF\xE2\x80\xA8\n"}));

// Decrypt reads its input in blocks as it comes and refuses it as soon as it can no longer become
// ciphertext text, in the encoding its first bytes show: the rest of a stream that never ends (here
// standard input is held open after these bytes, as an endless file would be) is never waited for.
TEST(DecryptStream, isRefusedOnceItCanNoLongerBecomeCiphertextText)
{
    const std::string mebibyte(std::size_t{1} << 20, '0');
    struct Row
    {
        const char* name;
        std::vector<std::string> arguments;
        std::string start;
        std::string message;
    };
    const Row rows[] = {
        {"a letter first", {"decrypt"}, "x" + mebibyte + mebibyte, "byte 0 of standard input ('x')"},
        {"a letter after 3 MiB of digits",
         {"decrypt"},
         mebibyte + mebibyte + mebibyte + "x" + mebibyte,
         "byte 3145728 of standard input ('x')"},
        {"white space between digits",
         {"decrypt"},
         "00 00" + mebibyte + mebibyte,
         "white space inside the ciphertext text at byte 2"},
        {"a letter in UTF-16",
         {"decrypt"},
         "\xFF\xFE" + utf16leOf(u"0y") + mebibyte + mebibyte,
         "byte 4 of standard input ('y')"},
        {"a mail's quoting with --ignore-space",
         {"decrypt", "--ignore-space"},
         "00\n> 00" + mebibyte + mebibyte,
         "byte 3 of standard input ('>')"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ChildRun run;
        run.arguments = row.arguments;
        run.environment = {passwordVariable("secret")};
        run.input = row.start;
        run.whileRunning = [](int) { return false; };
        const ChildResult r = runCliChild(run);
        EXPECT_EQ(r.exitStatus, 2) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    }
}

// Ciphertext text that travelled by mail: wrapped by the mail program, indented, with its lines broken
// inside digit pairs. --ignore-space takes white space anywhere among the digits; without it, only
// around them.
TEST(IgnoreSpace, takesWhiteSpaceAnywhereAmongTheDigits)
{
    const std::string h = HelloCiphertext;
    const std::string mailed[] = {
        h.substr(0, 31) + "\r\n" + h.substr(31) + "\r\n",
        "    " + h.substr(0, 16) + "\n    " + h.substr(16, 16) + "\n\t" + h.substr(32) + "\n\n",
        h.substr(0, 1) + " " + h.substr(1, 1) + "\xC2\xA0" + h.substr(2),
        "\xFF\xFE" + utf16leOf(asUnits(h.substr(0, 33) + "\r\n " + h.substr(33))),
    };
    for (const std::string& text : mailed) {
        SCOPED_TRACE(text);
        const ChildResult r = runCli({"decrypt", "--ignore-space"}, text, {passwordVariable("secret")});
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(r.out, "Hello");
        EXPECT_EQ(runCli({"decrypt"}, text, {passwordVariable("secret")}).exitStatus, 2);
    }
    // What encrypt --wrap writes decrypts so, and the digits alone still do.
    const std::string text(500, 'q');
    const ChildResult wrapped = runCli({"encrypt", "--wrap", "76"}, text, {passwordVariable("secret")});
    ASSERT_EQ(wrapped.exitStatus, 0) << wrapped.err;
    EXPECT_EQ(runCli({"decrypt", "--ignore-space"}, wrapped.out, {passwordVariable("secret")}).out, text);
    EXPECT_EQ(runCli({"decrypt", "--ignore-space"}, h, {passwordVariable("secret")}).out, "Hello");
}

// A window's ciphertext decrypted on Linux: decrypt --crlf undoes encrypt --crlf, exactly for a text
// without CR LF of its own, with either text encoding.
TEST(LineBreaks, decryptWithCrLfTurnsTheWindowsLineBreaksBackIntoLineFeeds)
{
    const std::u16string text = u"line one\nline two\n\nlast \u00E4 \r alone";
    for (const bool utf16le : {false, true}) {
        SCOPED_TRACE(utf16le ? "--utf16le" : "UTF-8");
        const std::string bytes = utf16le ? utf16leOf(text) : *utf8Of(text);
        std::vector<std::string> encrypt{"encrypt", "--crlf"};
        std::vector<std::string> decrypt{"decrypt", "--crlf"};
        if (utf16le) {
            encrypt.emplace_back("--utf16le");
            decrypt.emplace_back("--utf16le");
        }
        const ChildResult encrypted = runCli(encrypt, bytes, {passwordVariable("pw")});
        ASSERT_EQ(encrypted.exitStatus, 0) << encrypted.err;
        const ChildResult decrypted = runCli(decrypt, encrypted.out, {passwordVariable("pw")});
        EXPECT_EQ(decrypted.exitStatus, 0) << decrypted.err;
        EXPECT_EQ(decrypted.out, bytes);
    }
    // The window's own ciphertext, and without --crlf the line breaks it holds.
    const std::string window = ciphertextFor(u"a\r\nb\r\n", u"pw");
    EXPECT_EQ(runCli({"decrypt", "--crlf"}, window, {passwordVariable("pw")}).out, "a\nb\n");
    EXPECT_EQ(runCli({"decrypt"}, window, {passwordVariable("pw")}).out, "a\r\nb\r\n");
}
// ---- Texts only UTF-16LE can carry, and a leading byte order mark

TEST(Utf16le, carriesUnpairedSurrogatesBothWaysWhereUtf8Refuses)
{
    const std::u16string text = {u'a', 0xDC00, u'b', 0xD800};
    const std::string ciphertext = ciphertextFor(text, u"pw");
    const ChildResult encrypted = runCli({"encrypt", "--utf16le"}, utf16leOf(text), {passwordVariable("pw")});
    EXPECT_EQ(encrypted.exitStatus, 0) << encrypted.err;
    EXPECT_EQ(encrypted.out, ciphertext + "\n");

    const ChildResult decrypted = runCli({"decrypt", "--utf16le"}, ciphertext, {passwordVariable("pw")});
    EXPECT_EQ(decrypted.exitStatus, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, utf16leOf(text));

    const ChildResult refused = runCli({"decrypt"}, ciphertext, {passwordVariable("pw")});
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("--utf16le"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("code unit 1"), std::string::npos) << refused.err;
}

// Decrypt hands the text on in pieces as it decrypts it: the first block's 14 code units, then 2032 and
// 2048 at a time; it writes it in pieces of 2^19 units. A surrogate pair, a CR LF or an unpaired
// surrogate that falls across the end of a piece is read as if the text were whole: the character is
// written whole, the line break turned into LF, and the unpaired surrogate refused at its code unit,
// counted after the line breaks.
TEST(LargeText, isReadAcrossTheEndsOfThePiecesItIsDecryptedAndWrittenIn)
{
    for (const std::size_t at : {std::size_t{13}, std::size_t{2045}, std::size_t{4093}, std::size_t{4094},
                                 std::size_t{(1 << 19) - 1}, std::size_t{1 << 19}}) {
        SCOPED_TRACE(at);
        const std::u16string before(at, u'a');
        const std::u16string after(3000, u'b');
        const std::u16string pair = before + u"\U0001F600" + after;
        const ChildResult whole = runCli({"decrypt"}, ciphertextFor(pair, u"pw"), {passwordVariable("pw")});
        EXPECT_EQ(whole.exitStatus, 0) << whole.err;
        EXPECT_TRUE(whole.out == *utf8Of(pair));

        const std::u16string lineBreak = before + u"\r\n" + after;
        const ChildResult lf = runCli({"decrypt", "--crlf"}, ciphertextFor(lineBreak, u"pw"), {passwordVariable("pw")});
        EXPECT_EQ(lf.exitStatus, 0) << lf.err;
        EXPECT_TRUE(lf.out == *utf8Of(before + u"\n" + after));

        // The unpaired surrogate at unit at, one less once the CR LF before it is LF.
        const std::u16string unpaired = u"\r\n" + before.substr(2) + u'\xD800' + after;
        const ChildResult refused =
            runCli({"decrypt", "--crlf"}, ciphertextFor(unpaired, u"pw"), {passwordVariable("pw")});
        EXPECT_EQ(refused.exitStatus, 2);
        EXPECT_EQ(refused.out, "");
        EXPECT_NE(refused.err.find("code unit " + std::to_string(at - 1) + ")"), std::string::npos) << refused.err;
    }
}

} // namespace
} // namespace zentrax
