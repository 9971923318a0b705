// SPDX-License-Identifier: MIT
// The built zentrax-cli end to end: the project's codec vectors both ways in UTF-8 and UTF-16LE, the
// window's line breaks, every refusal with its exit status, the password sources (file, environment,
// a real terminal) and a multi-megabyte round trip.
#include "cipher/engine.h"
#include "codec/modaes.h"
#include "tests/support/childprocess.h"
#include "tests/support/codecvectors.h"
#include "tests/support/sanitizers.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace zentrax {
namespace {

using namespace std::string_literals;
using testing::ChildResult;
using testing::ChildRun;

constexpr const char* Cli = ZENTRAX_CLI;

ChildResult runCli(std::vector<std::string> arguments, std::string input, std::vector<std::string> environment = {})
{
    ChildRun run;
    run.arguments = std::move(arguments);
    run.input = std::move(input);
    run.environment = std::move(environment);
    return testing::runChild(Cli, run);
}

std::string passwordVariable(const std::string& utf8)
{
    return "ZENTRAX_PASSWORD=" + utf8;
}

// UTF-8 written here independently of the program; nullopt for a text with an unpaired surrogate.
std::optional<std::string> utf8Of(std::u16string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return std::nullopt;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string utf16leOf(std::u16string_view text)
{
    std::string out;
    for (const char16_t unit : text) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

std::string utf16beOf(std::u16string_view text)
{
    std::string out;
    for (const char16_t unit : text) {
        out += static_cast<char>(unit >> 8);
        out += static_cast<char>(unit & 0xFF);
    }
    return out;
}

// The code units of an ASCII text.
std::u16string asUnits(const std::string& ascii)
{
    return {ascii.begin(), ascii.end()};
}

std::string ciphertextFor(std::u16string_view text, std::u16string_view password)
{
    const std::u16string digits = modAES::EncryptToHex(text, password);
    return std::string(digits.begin(), digits.end());
}

const std::string& HelloCiphertext = testing::helloCiphertext();

// A file removed again when the test ends.
class TempFile
{
public:
    // nameEnd ends the file's name: any bytes but '/' and NUL.
    explicit TempFile(const std::string& content, const std::string& nameEnd = "")
    {
        static int counter = 0;
        m_path = std::filesystem::temp_directory_path() /
                 ("zentrax-cli-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + nameEnd);
        std::ofstream(m_path, std::ios::binary) << content;
    }
    ~TempFile() { std::filesystem::remove(m_path); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    [[nodiscard]] std::string path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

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
    ::testing::Values(
        SurroundedDigits{"bare digits", HelloCiphertext},
        SurroundedDigits{"as echo writes it", HelloCiphertext + "\n"},
        SurroundedDigits{"as a Windows file holds it", HelloCiphertext + "\r\n"},
        SurroundedDigits{"every ASCII blank around", " \t\r\n\v\f" + HelloCiphertext + "\f\v\n\r\t "},
        SurroundedDigits{"lower case", lowerCase(HelloCiphertext) + "\n"},
        // As the editors of Windows save it: a UTF-8 byte-order mark, or UTF-16 of either byte order after
        // its mark, the same digits.
        SurroundedDigits{"after a UTF-8 byte-order mark", "\xEF\xBB\xBF" + HelloCiphertext + "\r\n"},
        SurroundedDigits{"UTF-16LE after its mark", "\xFF\xFE" + utf16leOf(asUnits(HelloCiphertext + "\r\n"))},
        SurroundedDigits{"UTF-16BE after its mark", "\xFE\xFF" + utf16beOf(asUnits(HelloCiphertext))},
        SurroundedDigits{"UTF-16LE with Unicode white space before the digits",
                         "\xFF\xFE" + utf16leOf(u"\uFEFF \u3000") + utf16leOf(asUnits(HelloCiphertext))},
        // White space is Unicode's around the digits: a no-break space, U+3000, a byte-order mark.
        SurroundedDigits{"Unicode white space around", "\xC2\xA0\xE3\x80\x80" + HelloCiphertext +
                                                           "\xEF\xBB\xBF\xE2\x80\xA8\n"}));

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
        {"a letter after 3 MiB of digits", {"decrypt"}, mebibyte + mebibyte + mebibyte + "x" + mebibyte,
         "byte 3145728 of standard input ('x')"},
        {"white space between digits", {"decrypt"}, "00 00" + mebibyte + mebibyte,
         "white space inside the ciphertext text at byte 2"},
        {"a letter in UTF-16", {"decrypt"}, "\xFF\xFE" + utf16leOf(u"0y") + mebibyte + mebibyte,
         "byte 4 of standard input ('y')"},
        {"a mail's quoting with --ignore-space", {"decrypt", "--ignore-space"}, "00\n> 00" + mebibyte + mebibyte,
         "byte 3 of standard input ('>')"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ChildRun run;
        run.arguments = row.arguments;
        run.environment = {passwordVariable("secret")};
        run.input = row.start;
        run.whileRunning = [](int) { return false; };
        const ChildResult r = testing::runChild(Cli, run);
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

TEST(Utf8, keepsALeadingByteOrderMarkAsPartOfTheText)
{
    const std::string bytes = "\xEF\xBB\xBFHi";
    const ChildResult encrypted = runCli({"encrypt"}, bytes, {passwordVariable("pw")});
    EXPECT_EQ(encrypted.exitStatus, 0) << encrypted.err;
    EXPECT_EQ(encrypted.out, ciphertextFor(u"\uFEFFHi", u"pw") + "\n");
    const ChildResult decrypted = runCli({"decrypt"}, encrypted.out, {passwordVariable("pw")});
    EXPECT_EQ(decrypted.out, bytes);
}

// ---- Refusals: exit status, one line saying what, nothing on standard output

struct Refusal
{
    const char* name;
    std::vector<std::string> arguments;
    std::string input;
    std::vector<std::string> environment;
    int exitStatus;
    std::string message; // a part of the line on standard error
};

void PrintTo(const Refusal& r, std::ostream* os)
{
    *os << r.name;
}

const std::string Secret = passwordVariable("secret");
// A text with an unpaired surrogate, which decrypts but has no UTF-8 form.
const std::string SurrogateCiphertext = ciphertextFor(std::u16string{u'x', 0xD800}, u"secret");

std::vector<Refusal> refusals()
{
    const std::string h = HelloCiphertext;
    const std::string wrong = passwordVariable("secreT");
    const std::string badPassword = passwordVariable("s\xFF");
    // clang-format off
    std::vector<Refusal> rows = {
        // the engine path asked for
        {"an engine path the engine does not know", {"encrypt"}, "Hello", {Secret, "ZENTRAX_ENGINE=fast"}, 2,
            "ZENTRAX_ENGINE=fast: not a path of this engine (table, aesni or vaes)"},
        // the command line
        {"no command", {}, "Hello", {Secret}, 2, "no command"},
        {"an unknown command", {"encrypts"}, "Hello", {Secret}, 2, "unknown command 'encrypts'"},
        {"two commands", {"encrypt", "decrypt"}, "Hello", {Secret}, 2, "one command only"},
        {"an unknown option", {"encrypt", "--bogus"}, "Hello", {Secret}, 2, "Unknown option 'bogus'"},
        {"a password on the command line", {"encrypt", "--password", "secret"}, "Hello", {Secret}, 2,
            "never taken from the command line"},
        {"--wrap with decrypt", {"decrypt", "--wrap", "64"}, h, {Secret}, 2, "--wrap is for encrypt only"},
        {"--ignore-space with encrypt", {"encrypt", "--ignore-space"}, "Hello", {Secret}, 2,
            "--ignore-space is for decrypt only"},
        {"--wrap without a count", {"encrypt", "--wrap", "-1"}, "Hello", {Secret}, 2, "--wrap takes a number"},
        {"--wrap with a word", {"encrypt", "--wrap", "wide"}, "Hello", {Secret}, 2, "not 'wide'"},
        {"--wrap with a blank after the count", {"encrypt", "--wrap", "12 "}, "Hello", {Secret}, 2, "not '12 '"},
        {"--wrap with a blank before the count", {"encrypt", "--wrap", " 12"}, "Hello", {Secret}, 2, "not ' 12'"},
        {"--wrap with a plus sign", {"encrypt", "--wrap", "+12"}, "Hello", {Secret}, 2, "not '+12'"},
        {"--password-file without a file", {"encrypt", "--password-file"}, "Hello", {Secret}, 2, "Missing value"},
        // empty input
        {"nothing to encrypt", {"encrypt"}, "", {Secret}, 2, "standard input is empty"},
        {"nothing to decrypt", {"decrypt"}, "", {Secret}, 2, "no ciphertext text"},
        {"only white space to decrypt", {"decrypt"}, " \r\n\t\n", {Secret}, 2, "no ciphertext text"},
        // malformed ciphertext text
        {"an odd number of digits", {"decrypt"}, h.substr(1) + "\n", {Secret}, 2, "odd number of digits (63)"},
        {"a letter outside A to F", {"decrypt"}, h.substr(0, 10) + "G" + h.substr(11), {Secret}, 2,
            "byte 10 of standard input ('G') is not a hexadecimal digit"},
        {"a blank inside", {"decrypt"}, h.substr(0, 32) + " " + h.substr(32), {Secret}, 2,
            "white space inside the ciphertext text at byte 32"},
        {"a line break inside", {"decrypt"}, h.substr(0, 32) + "\n" + h.substr(32) + "\n", {Secret}, 2,
            "white space inside the ciphertext text at byte 32"},
        {"a digit followed by a blank", {"decrypt"}, h.substr(0, 63) + " 2", {Secret}, 2, "white space inside"},
        {"a UTF-8 byte-order mark inside the digits", {"decrypt"}, h.substr(0, 2) + "\xEF\xBB\xBF" + h.substr(2),
            {Secret}, 2, "white space inside the ciphertext text at byte 2"},
        {"a no-break space inside the digits", {"decrypt"}, h.substr(0, 3) + "\xC2\xA0" + h.substr(3), {Secret}, 2,
            "white space inside the ciphertext text at byte 3"},
        {"a character that is not UTF-8 white space", {"decrypt"}, "\xC2\xA1" + h, {Secret}, 2,
            "byte 0 of standard input (0xC2)"},
        {"UTF-16LE with a letter outside A to F", {"decrypt"}, "\xFF\xFE" + utf16leOf(u"0x"), {Secret}, 2,
            "byte 4 of standard input ('x')"},
        {"UTF-16BE with a character beyond ASCII", {"decrypt"}, "\xFE\xFF" + utf16beOf(u"\u00E4"), {Secret}, 2,
            "byte 2 of standard input (U+00E4)"},
        {"UTF-16 with an odd number of bytes", {"decrypt"}, "\xFF\xFE" + utf16leOf(u"A6") + "\n", {Secret}, 2,
            "odd number of bytes (7) after its UTF-16 byte-order mark"},
        {"a mail's quoting with --ignore-space", {"decrypt", "--ignore-space"}, "> " + h.substr(0, 32) + "\n> " +
            h.substr(32), {Secret}, 2, "byte 0 of standard input ('>')"},
        {"a 0x prefix", {"decrypt"}, "0x" + h, {Secret}, 2, "byte 1 of standard input ('x')"},
        // encodings
        {"input that is not UTF-8", {"encrypt"}, "abc\xC0\xAF" "def", {Secret}, 2,
            "not valid UTF-8 at byte 3; use --utf16le"},
        {"UTF-8 cut off by the end", {"encrypt"}, "ab\xE2\x82", {Secret}, 2, "not valid UTF-8 at byte 2"},
        {"a surrogate in UTF-8", {"encrypt"}, "\xED\xA0\x80", {Secret}, 2, "not valid UTF-8 at byte 0"},
        {"an odd number of UTF-16LE bytes", {"encrypt", "--utf16le"}, "H\0i"s, {Secret}, 2, "odd number of bytes (3)"},
        {"a decrypted text UTF-8 cannot carry", {"decrypt"}, SurrogateCiphertext, {Secret}, 2, "use --utf16le"},
        {"a password that is not UTF-8", {"encrypt"}, "Hello", {badPassword}, 2,
            "ZENTRAX_PASSWORD is not valid UTF-8 at byte 1"},
        // the password
        {"no password and no terminal", {"encrypt"}, "Hello", {}, 2, "no password"},
        {"an empty password", {"encrypt"}, "Hello", {passwordVariable("")}, 2, "empty"},
        {"a password file that is not there", {"encrypt", "--password-file", "/nonexistent/zentrax"}, "Hello",
            {Secret}, 2, "cannot open the password file '/nonexistent/zentrax'"},
        {"a directory as password file", {"encrypt", "--password-file", "/"}, "Hello", {Secret}, 2, "password file"},
        // the invalid-password box
        {"a wrong password", {"decrypt"}, h + "\n", {wrong}, 1, "[AES] Invalid password.\n"},
        {"a byte count not a multiple of 32", {"decrypt"}, h.substr(0, 62), {Secret}, 1, "[AES] Invalid password.\n"},
        {"a single byte", {"decrypt"}, "A6", {Secret}, 1, "[AES] Invalid password.\n"},
    };
    // clang-format on
    for (const engine::Path path : engine::AllPaths) {
        if (!engine::offered(path)) {
            const std::string setting = "ZENTRAX_ENGINE=" + std::string(engine::pathName(path));
            rows.push_back({"an engine path this processor lacks",
                            {"encrypt"},
                            "Hello",
                            {Secret, setting},
                            2,
                            setting + ": " + std::string(engine::whyNotOffered(path))});
        }
    }
    return rows;
}

class Refusals : public ::testing::TestWithParam<Refusal>
{
};

TEST_P(Refusals, exitWithTheirStatusOneLineOnStandardErrorAndNoOutput)
{
    const Refusal& c = GetParam();
    const ChildResult r = runCli(c.arguments, c.input, c.environment);
    EXPECT_EQ(r.exitStatus, c.exitStatus) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "not one line: " << r.err;
    if (c.exitStatus == 1) {
        EXPECT_EQ(r.err, "[AES] Invalid password.\n");
    } else {
        EXPECT_EQ(r.err.rfind("zentrax-cli: ", 0), 0U) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Refusals, ::testing::ValuesIn(refusals()));

// ---- Where the password comes from

struct PasswordFile
{
    const char* name;
    std::string content;
    std::vector<std::string> environment;
    std::string text;
    std::string ciphertext;
};

void PrintTo(const PasswordFile& p, std::ostream* os)
{
    *os << p.name;
}

class PasswordFiles : public ::testing::TestWithParam<PasswordFile>
{
};

TEST_P(PasswordFiles, giveTheirFirstLineWithoutTheLineBreak)
{
    const PasswordFile& c = GetParam();
    const TempFile file(c.content);
    const ChildResult r = runCli({"encrypt", "--password-file", file.path()}, c.text, c.environment);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, c.ciphertext + "\n");
}

// The non-ASCII row of the codec vectors: "Grüße, мир! 你好" under "pässwörd".
const std::string NonAsciiText = "Gr\xC3\xBC\xC3\x9F"
                                 "e, \xD0\xBC\xD0\xB8\xD1\x80! \xE4\xBD\xA0\xE5\xA5\xBD";
const std::string NonAsciiCiphertext =
    testing::knownCiphertext(u"Gr\u00FC\u00DFe, \u043C\u0438\u0440! \u4F60\u597D", u"p\u00E4ssw\u00F6rd");

INSTANTIATE_TEST_SUITE_P(
    Table, PasswordFiles,
    ::testing::Values(PasswordFile{"a line feed", "secret\n", {}, "Hello", HelloCiphertext},
                      PasswordFile{"CR LF", "secret\r\n", {}, "Hello", HelloCiphertext},
                      PasswordFile{"no line break", "secret", {}, "Hello", HelloCiphertext},
                      PasswordFile{"more lines after the first", "secret\nsecond line\n", {}, "Hello", HelloCiphertext},
                      PasswordFile{
                          "over the environment", "secret\n", {passwordVariable("wrong")}, "Hello", HelloCiphertext},
                      PasswordFile{"UTF-8",
                                   "p\xC3\xA4ssw\xC3\xB6rd\n",
                                   {},
                                   NonAsciiText,
                                   NonAsciiCiphertext},
                      // As the editors of Windows save it, the password typed into the window's box.
                      PasswordFile{"a UTF-8 byte-order mark first", "\xEF\xBB\xBFsecret\r\n", {}, "Hello",
                                   HelloCiphertext},
                      PasswordFile{"a line that ends at a lone CR", "secret\rsecond line", {}, "Hello",
                                   HelloCiphertext},
                      PasswordFile{"UTF-16LE after its mark", "\xFF\xFE" + utf16leOf(u"secret\r\nmore"), {}, "Hello",
                                   HelloCiphertext},
                      PasswordFile{"UTF-16BE after its mark", "\xFE\xFF" + utf16beOf(u"secret\r\n"), {}, "Hello",
                                   HelloCiphertext},
                      PasswordFile{"UTF-16LE beyond ASCII", "\xFF\xFE" + utf16leOf(u"p\u00E4ssw\u00F6rd\n"), {},
                                   NonAsciiText,
                                   NonAsciiCiphertext},
                      // U+010A is 0A 01 in UTF-16LE and U+0D00 is 0D 00 in UTF-16BE: neither is a line break.
                      PasswordFile{"UTF-16LE with a line feed byte in a unit", "\xFF\xFE" + utf16leOf(u"\u010Asecret"),
                                   {}, "Hello", ciphertextFor(u"Hello", u"\u010Asecret")},
                      PasswordFile{"UTF-16BE with a carriage return byte in a unit",
                                   "\xFE\xFF" + utf16beOf(u"\u0D00\u0A0Dx\n"), {}, "Hello",
                                   ciphertextFor(u"Hello", u"\u0D00\u0A0Dx")}));

struct RefusedPasswordFile
{
    const char* name;
    std::string content;
    std::string message; // a part of the line on standard error
};

// A file that shows an encoding by its first bytes is held to it; a bad byte's place counts the mark.
TEST(PasswordFileEncoding, isHeldToWhatItsFirstBytesShow)
{
    const RefusedPasswordFile cases[] = {
        {"an unpaired surrogate in UTF-16LE", "\xFF\xFE" + utf16leOf(std::u16string{u'a', 0xD800, u'b'}),
         "not valid UTF-16 at byte 4"},
        {"an odd last byte in UTF-16BE", "\xFE\xFF" + utf16beOf(u"ab") + "c", "not valid UTF-16 at byte 6"},
        {"bad UTF-8 after the UTF-8 mark", "\xEF\xBB\xBF" "ab\xFF\n", "not valid UTF-8 at byte 5"},
        {"only a mark and a line break", "\xFF\xFE" + utf16leOf(u"\r\nsecret"), "empty"},
        {"only the UTF-8 mark", "\xEF\xBB\xBF", "empty"},
    };
    for (const RefusedPasswordFile& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFile file(c.content);
        const ChildResult r = runCli({"encrypt", "--password-file", file.path()}, "Hello");
        EXPECT_EQ(r.exitStatus, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

// A file name is bytes, and need not be UTF-8 (a file from an older system, a Latin-1 name).
TEST(PasswordFileName, thatIsNotUtf8OpensInBothForms)
{
    const TempFile file("secret\n", "-\xFF\xFEkey-\xE4");
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"encrypt", "--password-file", file.path()}, {"encrypt", "--password-file=" + file.path()}}) {
        SCOPED_TRACE(arguments.back());
        const ChildResult r = runCli(arguments, "Hello");
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(r.out, HelloCiphertext + "\n");
    }
}

struct LongLineCase
{
    const char* name;
    std::string path; // empty: a file of content
    std::string content;
    bool accepted;
};

// The first line is the password, up to 1 MiB of it; past that the file is refused at once, however
// long it goes on (a file given by mistake, or one without end).
TEST(PasswordFileLine, isBoundedAtOneMebibyte)
{
    const std::size_t mebibyte = 1 << 20;
    const std::string longest(mebibyte, 'a');
    const LongLineCase cases[] = {
        {"1 MiB and a line feed", "", longest + "\nmore", true},
        {"1 MiB and CR LF", "", longest + "\r\n", true},
        {"1 MiB without a line break", "", longest, true},
        {"1 MiB and one byte", "", longest + "a\n", false},
        {"10 MB without a line break", "", std::string(10'000'000, 'b'), false},
        {"a device without end", "/dev/zero", "", false},
    };
    for (const LongLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFile file(c.content);
        const ChildResult r = runCli({"encrypt", "--password-file", c.path.empty() ? file.path() : c.path}, "Hello");
        if (c.accepted) {
            EXPECT_EQ(r.exitStatus, 0) << r.err;
            // Only the first 16 characters make the key.
            EXPECT_EQ(r.out, ciphertextFor(u"Hello", std::u16string(16, u'a')) + "\n");
        } else {
            EXPECT_EQ(r.exitStatus, 2);
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find("longer than 1048576 bytes"), std::string::npos) << r.err;
        }
    }
}

TEST(PasswordVariable, givesThePasswordInUtf8)
{
    const ChildResult r = runCli({"decrypt"}, NonAsciiCiphertext, {passwordVariable("p\xC3\xA4ssw\xC3\xB6rd")});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, NonAsciiText);
}

// ---- The terminal prompt, on a pseudo-terminal of the child's own

ChildResult runOnTerminal(std::vector<std::string> environment, std::vector<testing::AtPrompt> atPrompt,
                          bool asJob = false)
{
    ChildRun run;
    run.arguments = {"encrypt"};
    run.input = "Hello";
    run.environment = std::move(environment);
    run.withTerminal = true;
    run.atPrompt = std::move(atPrompt);
    run.asJob = asJob;
    return testing::runChild(Cli, run);
}

TEST(TerminalPrompt, readsThePasswordWithoutEchoingIt)
{
    const ChildResult r = runOnTerminal({}, {"secret\n"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, HelloCiphertext + "\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.terminal.rfind("Password: ", 0), 0U) << r.terminal;
    EXPECT_EQ(r.terminal.find("secret"), std::string::npos) << r.terminal;
    EXPECT_TRUE(r.terminalEchoes);
}

TEST(TerminalPrompt, givesTheTerminalItsEchoBackWhenInterrupted)
{
    const ChildResult r = runOnTerminal({}, {"\x03"}); // Ctrl-C, the terminal's interrupt character
    EXPECT_EQ(r.signalNumber, SIGINT);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.terminalEchoes);
    // The prompt's line is ended, so what the shell writes next starts on a line of its own.
    EXPECT_EQ(r.terminal, "Password: \r\n");
}

// Ctrl-Z at the prompt, then fg: the shell gave the terminal back with echo on, so unless the prompt
// turns it off again the password is shown as it is typed.
TEST(TerminalPrompt, turnsEchoOffAgainAndAsksAgainAfterAStopAndFg)
{
    const ChildResult r = runOnTerminal({}, {"\x1a", "secret\n"}, true); // Ctrl-Z, the suspend character
    EXPECT_EQ(r.exitStatus, 0) << r.err << r.terminal;
    EXPECT_EQ(r.out, HelloCiphertext + "\n");
    EXPECT_EQ(r.echoWhenStopped, std::vector<bool>{true}) << "the terminal must echo while the prompt is stopped";
    EXPECT_EQ(r.terminal, "Password: Password: \r\n");
    EXPECT_TRUE(r.terminalEchoes);
}

// Every signal that can be caught and whose default action ends the program, sent while the prompt
// waits with echo off: the program still ends by that signal, with the terminal as it was and the
// prompt's line ended. The faults are among them, sent as another process would send them.
class SignalAtPrompt : public ::testing::TestWithParam<int>
{
};

TEST_P(SignalAtPrompt, endsTheProgramWithTheTerminalRestored)
{
    const int signalNumber = GetParam();
    const ChildResult r = runOnTerminal({}, {signalNumber});
    EXPECT_EQ(r.signalNumber, signalNumber) << r.err;
    EXPECT_TRUE(r.terminalEchoes);
    EXPECT_EQ(r.terminal, "Password: \r\n");
    EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(Table, SignalAtPrompt,
                         ::testing::Values(SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGPIPE,
                                           SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL, SIGSTKFLT, SIGPWR, SIGSEGV, SIGBUS,
                                           SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGRTMIN, SIGRTMAX),
                         [](const ::testing::TestParamInfo<int>& info) {
                             const char* name = sigabbrev_np(info.param);
                             return name != nullptr ? std::string(name) : "RT" + std::to_string(info.param);
                         });

// The stop signals at the prompt, each sent to the job: SIGTSTP as the suspend key sends it, SIGTTIN and
// SIGTTOU as the terminal sends them to a job that reads or sets it from the background. Each stops the
// program with echo on, and after fg the prompt asks again with echo off.
class StopAtPrompt : public ::testing::TestWithParam<int>
{
};

TEST_P(StopAtPrompt, stopsWithEchoOnAndAsksAgainAfterFg)
{
    const ChildResult r = runOnTerminal({}, {GetParam(), "secret\n"}, true);
    EXPECT_EQ(r.exitStatus, 0) << r.err << r.terminal;
    EXPECT_EQ(r.out, HelloCiphertext + "\n");
    EXPECT_EQ(r.echoWhenStopped, std::vector<bool>{true}) << "the terminal must echo while the prompt is stopped";
    EXPECT_EQ(r.terminal, "Password: Password: \r\n");
    EXPECT_TRUE(r.terminalEchoes);
}

INSTANTIATE_TEST_SUITE_P(Table, StopAtPrompt, ::testing::Values(SIGTSTP, SIGTTIN, SIGTTOU),
                         [](const ::testing::TestParamInfo<int>& info) { return sigabbrev_np(info.param); });

// The shell takes the terminal back while the prompt waits (the job goes on in the background), and
// then a signal comes: restoring the terminal from the background must not stop the program, which a
// process that sets its terminal from the background otherwise is (by SIGTTOU).
TEST(TerminalPrompt, isRestoredFromTheBackgroundWithoutStopping)
{
    const ChildResult ended = runOnTerminal({}, {{SIGTERM, true}}, true);
    EXPECT_EQ(ended.signalNumber, SIGTERM) << ended.err;
    EXPECT_EQ(ended.echoWhenStopped, std::vector<bool>{}) << "stopped while restoring the terminal";
    EXPECT_TRUE(ended.terminalEchoes);

    // Stopped from the background (a read there sends SIGTTIN), it stops with echo on, once, and asks
    // again when the shell brings it to the foreground.
    const ChildResult resumed = runOnTerminal({}, {{SIGTTIN, true}, "secret\n"}, true);
    EXPECT_EQ(resumed.exitStatus, 0) << resumed.err << resumed.terminal;
    EXPECT_EQ(resumed.out, HelloCiphertext + "\n");
    EXPECT_EQ(resumed.echoWhenStopped, std::vector<bool>{true});
    EXPECT_EQ(resumed.terminal, "Password: Password: \r\n");
    EXPECT_TRUE(resumed.terminalEchoes);
}

TEST(TerminalPrompt, refusesAnEmptyLine)
{
    const ChildResult r = runOnTerminal({}, {"\n"});
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("empty"), std::string::npos) << r.err;
}

TEST(TerminalPrompt, isNotShownWhenTheEnvironmentGivesThePassword)
{
    const ChildResult r = runOnTerminal({Secret}, {"wrong\n"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, HelloCiphertext + "\n");
    EXPECT_EQ(r.terminal, "");
}

// ---- Memory running out

// A line without end under a limit of 200 MB: memory runs out while the input is read (or converted),
// and the program ends with status 2 and one line, as for any refusal, never with an abort. Decrypt
// refuses a line of NULs at its first byte, so it reads a file of 200 MB of digits instead.
TEST(OutOfMemory, endsWithStatus2AndOneLine)
{
#ifdef ZENTRAX_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of shadow address space, so no address-space limit "
                    "can be set below it";
#endif
    const TempFile digits("");
    {
        std::ofstream file(digits.path(), std::ios::binary);
        const std::string mebibyte(std::size_t{1} << 20, '0');
        for (int i = 0; i < 200; ++i) {
            file << mebibyte;
        }
    }
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"encrypt"}, {"encrypt", "--utf16le"}, {"decrypt"}}) {
        SCOPED_TRACE(arguments.back());
        ChildRun run;
        run.arguments = arguments;
        run.environment = {Secret};
        run.inputFile = arguments[0] == "decrypt" ? digits.path() : "/dev/zero";
        run.addressSpace = 200'000'000;
        const ChildResult r = testing::runChild(Cli, run);
        EXPECT_EQ(r.exitStatus, 2) << "signal " << r.signalNumber << ": " << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("memory ran out"), std::string::npos) << r.err;
    }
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

// ---- Help and version

// -o's lines say that only a regular file or a new name is replaced, and the rest written to in place.
TEST(Help, showsUsageOptionsAndAnExamplePipe)
{
    for (const char* option : {"--help", "-h"}) {
        const ChildResult r = runCli({option}, "");
        EXPECT_EQ(r.exitStatus, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.find("to a new file beside it"), std::string::npos) << option;
        for (const char* part : {"Usage: ", "encrypt|decrypt", "--password-file <FILE>", "--utf16le", "--crlf",
                                 "ZENTRAX_PASSWORD", "| zentrax-cli decrypt", "Exit status", "-o, --output <FILE>",
                                 "a regular file or a new name takes the result only once it is complete",
                                 "a device or a pipe is written to as > would write it"}) {
            EXPECT_NE(r.out.find(part), std::string::npos) << option << " lacks " << part;
        }
    }
}

TEST(Version, isTheProgramsVersion)
{
    const ChildResult r = runCli({"--version"}, "");
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, "zentrax-cli 1.00.0003\n");
    EXPECT_EQ(r.err, "");
}

// ---- Output: -o FILE takes the place of FILE only once complete; a write that fails says so

// A folder of its own for each test, so a file left behind beside the output shows.
class OutputFile : public ::testing::Test
{
protected:
    OutputFile()
    {
        static int counter = 0;
        m_folder = std::filesystem::temp_directory_path() /
                   ("zentrax-cli-output-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directory(m_folder);
    }
    ~OutputFile() override { std::filesystem::remove_all(m_folder); }

    [[nodiscard]] std::string path(const std::string& name) const { return (m_folder / name).string(); }
    [[nodiscard]] std::string content(const std::string& name) const
    {
        std::ifstream file(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    [[nodiscard]] std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    std::filesystem::path m_folder;
};

// Runs zentrax-cli from a shell with the password "pw": commandLine is its arguments and the shell's
// redirections of its standard streams, so that it finds them as a user's redirections leave them;
// shellFirst is run by the shell before.
ChildResult runCliInShell(const std::string& commandLine, std::string input, const std::string& shellFirst = "")
{
    ChildRun run;
    run.arguments = {"-c", shellFirst + "exec " + std::string(Cli) + " " + commandLine};
    run.input = std::move(input);
    run.environment = {passwordVariable("pw")};
    return testing::runChild("/bin/sh", run);
}

// zentrax-cli under a limit on the size of the files it writes, past which a write fails (the signal
// the limit sends is ignored, so the write returns the error instead).
ChildResult runCliWithFileLimit(const std::string& commandLine, std::string input)
{
    return runCliInShell(commandLine, std::move(input), "trap '' XFSZ; ulimit -f 64; ");
}

const std::string& longText()
{
    static const std::string text(300'000, 'z'); // 1.2 MB of digits: past the limit and several pieces
    return text;
}

TEST_F(OutputFile, receivesTheResultInPlaceOfStandardOutput)
{
    write("notes.hex", "an older file");
    const ChildResult encrypted = runCli({"encrypt", "-o", path("notes.hex")}, "Hello", {passwordVariable("pw")});
    EXPECT_EQ(encrypted.exitStatus, 0) << encrypted.err;
    EXPECT_EQ(encrypted.out, "");
    EXPECT_EQ(content("notes.hex"), ciphertextFor(u"Hello", u"pw") + "\n");

    const ChildResult decrypted =
        runCli({"decrypt", "--output", path("notes.txt")}, content("notes.hex"), {passwordVariable("pw")});
    EXPECT_EQ(decrypted.exitStatus, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, "");
    EXPECT_EQ(content("notes.txt"), "Hello");
    EXPECT_EQ(names(), (std::vector<std::string>{"notes.hex", "notes.txt"}));
}

TEST_F(OutputFile, isLeftAsItWasWhenTheCommandFails)
{
    struct Row
    {
        const char* what;
        std::vector<std::string> arguments;
        std::string input;
        int status;
    };
    const std::string ciphertext = ciphertextFor(u"Hello", u"pw");
    const Row rows[] = {
        {"wrong password", {"decrypt", "-o", path("notes.txt")}, ciphertextFor(u"Hello", u"other"), 1},
        {"malformed digits", {"decrypt", "-o", path("notes.txt")}, ciphertext + "x", 2},
        {"empty input", {"encrypt", "-o", path("notes.txt")}, "", 2},
        {"unknown option", {"encrypt", "-o", path("notes.txt"), "--bogus"}, "Hello", 2},
    };
    for (const Row& row : rows) {
        write("notes.txt", "the only copy");
        const ChildResult r = runCli(row.arguments, row.input, {passwordVariable("pw")});
        EXPECT_EQ(r.exitStatus, row.status) << row.what << ": " << r.err;
        EXPECT_EQ(content("notes.txt"), "the only copy") << row.what;
        EXPECT_EQ(names(), std::vector<std::string>{"notes.txt"}) << row.what;
    }

    // A write that fails part-way through the result.
    write("notes.txt", "the only copy");
    const ChildResult cut = runCliWithFileLimit("encrypt -o " + path("notes.txt"), longText());
    EXPECT_EQ(cut.exitStatus, 2);
    EXPECT_NE(cut.err.find("cannot write '" + path("notes.txt") + "'"), std::string::npos) << cut.err;
    EXPECT_NE(cut.err.find("it was left as it was"), std::string::npos) << cut.err;
    EXPECT_EQ(content("notes.txt"), "the only copy");
    EXPECT_EQ(names(), std::vector<std::string>{"notes.txt"});
}

// Past a file-size limit the system sends SIGXFSZ, whose default is to end the program half-way; the
// program ignores it, so the write fails as on a full disk, with status 2 and its line.
TEST_F(OutputFile, pastAFileSizeLimitEndsWithStatus2AndSaysSo)
{
    struct Row
    {
        const char* what;
        std::string redirection;
        std::string says;
        bool partial; // notes.hex holds the start of the result, else it is as it was
    };
    const Row rows[] = {
        {"standard output", "> " + path("notes.hex"), "the output is incomplete", true},
        {"-o", "-o " + path("notes.hex"), "it was left as it was", false},
    };
    const std::string ciphertext = ciphertextFor(std::u16string(longText().begin(), longText().end()), u"pw");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        write("notes.hex", "the only copy");
        ChildRun run;
        run.arguments = {"-c", "ulimit -f 64; exec " + std::string(Cli) + " encrypt " + row.redirection};
        run.input = longText();
        run.environment = {passwordVariable("pw")};
        const ChildResult r = testing::runChild("/bin/sh", run);
        EXPECT_EQ(r.exitStatus, 2) << "signal " << r.signalNumber << ": " << r.err;
        EXPECT_NE(r.err.find(row.says), std::string::npos) << r.err;
        const std::string left = content("notes.hex");
        if (row.partial) {
            EXPECT_TRUE(!left.empty() && left.size() < ciphertext.size() && ciphertext.starts_with(left));
        } else {
            EXPECT_EQ(left, "the only copy");
        }
    }
}

// A name that is not a file is written directly: a file renamed onto it would take its place.
TEST_F(OutputFile, thatIsAPipeIsWrittenToAndStaysAPipe)
{
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    ChildRun run;
    // The command reads the shell's standard input (fd 3), which a job in the background would not.
    run.arguments = {"-c", "exec 3<&0; " + std::string(Cli) + " encrypt -o " + path("pipe") + " <&3 & cat " +
                               path("pipe") + "; wait $!"};
    run.input = "Hello";
    run.environment = {passwordVariable("pw")};
    const ChildResult r = testing::runChild("/bin/sh", run);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(r.out, ciphertextFor(u"Hello", u"pw") + "\n");
    EXPECT_TRUE(std::filesystem::is_fifo(path("pipe")));
    EXPECT_EQ(names(), std::vector<std::string>{"pipe"});
}

// Exit status of a shell that could not set up what a test needs (a mount), as the test's reason to skip.
constexpr int NotSetUp = 77;

// Runs commandLine with folder a read-only file system of its own holding the file "f" (which holds
// "old"), in a mount namespace of its own so that nothing outside sees it; nullopt when this system does
// not let the test mount (not root, or no namespaces), with the reason in why.
std::optional<ChildResult> runCliOnReadOnlyFolder(const std::string& folder, const std::string& commandLine,
                                                  std::string& why)
{
    if (!std::filesystem::exists("/usr/bin/unshare")) {
        why = "there is no unshare to mount in a namespace of the test's own";
        return std::nullopt;
    }
    ChildRun run;
    run.arguments = {"-m", "/bin/sh", "-c",
                     "{ mount -t tmpfs tmpfs " + folder + " && echo old > " + folder + "/f && mount -o remount,ro " +
                         folder + "; } 2>&1 || exit " + std::to_string(NotSetUp) + "; exec " + std::string(Cli) + " " +
                         commandLine};
    run.input = "Hello";
    const ChildResult r = testing::runChild("/usr/bin/unshare", run);
    if (r.exitStatus == NotSetUp || r.exitStatus == 127 || r.exitStatus == 1) {
        why = "mounting a read-only file system is not allowed here: " + r.out + r.err;
        return std::nullopt;
    }
    return r;
}

// Every output that cannot be used is refused before the password is sought and the input read. No
// password source is given at all: a refusal that names the password would mean the output came second.
TEST_F(OutputFile, thatCannotBeUsedIsRefusedBeforeThePasswordIsSought)
{
    struct Row
    {
        const char* what;
        std::string name;
        std::string says;
    };
    std::filesystem::create_symlink("loop", path("loop"));
    const Row rows[] = {
        {"an empty name", "", "No such file or directory"},
        {"a folder that does not exist", path("missing/notes.hex"), "No such file or directory"},
        {"a folder", path(""), "Is a directory"},
        {"a loop of symbolic links", path("loop"), "Too many levels of symbolic links"},
        // Held open for writing, the pipe would never end.
        {"the pipe standard input is read from", "/dev/stdin", "it is standard input, which is read first"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ChildResult r = runCli({"encrypt", "-o", row.name}, "Hello");
        EXPECT_EQ(r.exitStatus, 2);
        EXPECT_EQ(r.err, "zentrax-cli: cannot write '" + row.name + "': " + row.says + "\n");
    }
    // As the shell refuses the loop: it stays what it was, and no file takes its name.
    EXPECT_TRUE(std::filesystem::is_symlink(path("loop")));
    EXPECT_EQ(names(), std::vector<std::string>{"loop"});

    // A read-only file system stops root too, which file permissions do not.
    std::filesystem::create_directory(path("ro"));
    for (const std::string name : {"f", "new.hex"}) {
        SCOPED_TRACE(name);
        std::string why;
        const std::string file = path("ro") + "/" + name;
        const std::optional<ChildResult> r = runCliOnReadOnlyFolder(path("ro"), "encrypt -o " + file, why);
        if (!r) {
            GTEST_SKIP() << why;
        }
        EXPECT_EQ(r->exitStatus, 2);
        EXPECT_EQ(r->err, "zentrax-cli: cannot write '" + file + "': Read-only file system\n");
    }
}

// A name that leads to a file a standard stream holds open is written through that stream, appending
// where the shell opened it to append: replacing the file would leave the stream writing into a file
// without a name, and the lines before lost. Each spelling of the stream, and the stream as its file.
TEST_F(OutputFile, thatAStandardStreamHoldsIsWrittenThroughTheStream)
{
    struct Row
    {
        const char* name;
        const char* redirection;
    };
    const Row rows[] = {
        {"/dev/stdout", ">>"},  {"/dev/fd/1", ">>"},  {"/proc/self/fd/1", ">>"},
        {"/dev/stderr", "2>>"}, {"/dev/fd/2", "2>>"}, {"log.txt", ">>"},
    };
    const std::string ciphertext = ciphertextFor(u"Hello", u"pw") + "\n";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        write("log.txt", "earlier lines\n");
        struct stat before = {};
        ASSERT_EQ(stat(path("log.txt").c_str(), &before), 0);
        const std::string name = row.name[0] == '/' ? row.name : path(row.name);
        const ChildResult r =
            runCliInShell("encrypt -o " + name + " " + row.redirection + " " + path("log.txt"), "Hello");
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(content("log.txt"), "earlier lines\n" + ciphertext);
        struct stat after = {};
        ASSERT_EQ(stat(path("log.txt").c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino); // the same file, not one renamed onto its name
        EXPECT_EQ(names(), std::vector<std::string>{"log.txt"});
    }
}

// The name is given to the system as the bytes of the command line: two names that are not UTF-8 and
// differ in one byte are two files.
TEST_F(OutputFile, namesThatAreNotUtf8AreTheirOwnBytes)
{
    const std::string first = "a\xE9.hex";
    const std::string second = "a\xE8.hex";
    EXPECT_EQ(runCli({"encrypt", "-o", path(first)}, "first", {passwordVariable("pw")}).exitStatus, 0);
    EXPECT_EQ(runCli({"encrypt", "-o", path(second)}, "second", {passwordVariable("pw")}).exitStatus, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{second, first}));
    EXPECT_EQ(content(first), ciphertextFor(u"first", u"pw") + "\n");
    EXPECT_EQ(content(second), ciphertextFor(u"second", u"pw") + "\n");
    // Every spelling of the option: the value is read from where the parser takes it.
    for (const std::vector<std::string>& spelling :
         {std::vector<std::string>{"--output", path(second)}, {"--output=" + path(second)}, {"-o" + path(second)},
          {"-o=" + path(second)}}) {
        std::vector<std::string> arguments{"encrypt"};
        arguments.insert(arguments.end(), spelling.begin(), spelling.end());
        const ChildResult r = runCli(arguments, "again", {passwordVariable("pw")});
        EXPECT_EQ(r.exitStatus, 0) << spelling[0] << ": " << r.err;
        EXPECT_EQ(content(second), ciphertextFor(u"again", u"pw") + "\n") << spelling[0];
        EXPECT_EQ(names().size(), 2U) << spelling[0];
        write(second, "");
    }
}

// The file that is replaced keeps what > keeps: its owner, its group and its permission bits, even those
// that forbid its owner to write (root may still).
TEST_F(OutputFile, keepsTheOwnerGroupAndPermissionsOfTheFileItReplaces)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another owner, as this test needs";
    }
    struct Row
    {
        mode_t mode;
        uid_t owner;
        gid_t group;
    };
    const Row rows[] = {{0444, 0, 0}, {0000, 0, 0}, {0640, 65534, 65534}, {04755, 65534, 100}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << std::oct << row.mode);
        write("notes.hex", "an older file");
        ASSERT_EQ(chown(path("notes.hex").c_str(), row.owner, row.group), 0);
        ASSERT_EQ(chmod(path("notes.hex").c_str(), row.mode), 0);
        const ChildResult r = runCli({"encrypt", "-o", path("notes.hex")}, "Hello", {passwordVariable("pw")});
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_EQ(content("notes.hex"), ciphertextFor(u"Hello", u"pw") + "\n");
        struct stat after = {};
        ASSERT_EQ(stat(path("notes.hex").c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, row.mode);
        EXPECT_EQ(after.st_uid, row.owner);
        EXPECT_EQ(after.st_gid, row.group);
    }
}

// The data reaches the disk before the new file takes the name, and the name itself after, so after a
// power loss the name holds either the old file or the whole new one. Seen in the system calls.
TEST_F(OutputFile, isSyncedBeforeItTakesTheNameAndItsFolderAfter)
{
    if (!std::filesystem::exists("/usr/bin/strace")) {
        GTEST_SKIP() << "strace, which shows the system calls, is not installed";
    }
    write("notes.hex", "an older file");
    const std::string trace =
        std::filesystem::temp_directory_path() / ("zentrax-cli-trace-" + std::to_string(getpid()));
    ChildRun run;
    run.arguments = {"-f", "-y", "-qq", "-e", "trace=fsync,fdatasync,rename,renameat,renameat2", "-o", trace, Cli,
                     "encrypt", "-o", path("notes.hex")};
    run.input = "Hello";
    // The leak check cannot run under a tracer; these options come before the test's own and win.
    run.environment = {passwordVariable("pw"), "ASAN_OPTIONS=detect_leaks=0", "LSAN_OPTIONS=detect_leaks=0"};
    const ChildResult r = testing::runChild("/usr/bin/strace", run);
    std::ifstream file(trace);
    std::vector<std::string> calls;
    for (std::string line; std::getline(file, line);) {
        calls.push_back(line.substr(line.find_first_not_of(' ', line.find(' ')))); // after the process id
    }
    std::filesystem::remove(trace);
    if (calls.empty()) {
        GTEST_SKIP() << "this system does not let strace trace the program: " << r.err;
    }
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    EXPECT_EQ(content("notes.hex"), ciphertextFor(u"Hello", u"pw") + "\n");
    const auto renamed = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
        return call.starts_with("rename") && call.find("notes.hex\")") != std::string::npos;
    });
    ASSERT_NE(renamed, calls.end()) << ::testing::PrintToString(calls);
    const auto isSyncOf = [](const std::string& what) {
        return [what](const std::string& call) {
            const bool sync = call.starts_with("fsync(") || call.starts_with("fdatasync(");
            return sync && call.find(what) != std::string::npos;
        };
    };
    const std::filesystem::path folder = std::filesystem::path(path("notes.hex")).parent_path();
    EXPECT_NE(std::find_if(calls.begin(), renamed, isSyncOf("<" + folder.string() + "/")), renamed)
        << "the data first: " << ::testing::PrintToString(calls);
    EXPECT_NE(std::find_if(renamed, calls.end(), isSyncOf("<" + folder.string() + ">")), calls.end())
        << "the folder after: " << ::testing::PrintToString(calls);
}

// A user other than root, whom file permissions stop, as the tests that need one run the program.
constexpr uid_t Member = 64999;
constexpr gid_t Shared = 64998; // a group Member is in

// Runs zentrax-cli as Member, in the group Shared too, with the password "pw"; nullopt, with the reason
// in why, where that cannot be done (not root, no setpriv, a build folder Member cannot enter).
std::optional<ChildResult> runCliAsMember(const std::vector<std::string>& arguments, const std::string& input,
                                          std::string& why)
{
    if (geteuid() != 0 || !std::filesystem::exists("/usr/bin/setpriv")) {
        why = "the test runs the program as another user, which needs root and setpriv";
        return std::nullopt;
    }
    const auto run = [](const std::vector<std::string>& after, const std::string& bytes) {
        ChildRun child;
        child.arguments = {"--reuid=" + std::to_string(Member), "--regid=" + std::to_string(Member),
                           "--groups=" + std::to_string(Shared), "--", Cli};
        child.arguments.insert(child.arguments.end(), after.begin(), after.end());
        child.input = bytes;
        child.environment = {passwordVariable("pw")};
        return testing::runChild("/usr/bin/setpriv", child);
    };
    if (const ChildResult control = run({"--version"}, ""); control.exitStatus != 0) {
        why = "another user cannot run the program from this build folder: " + control.err;
        return std::nullopt;
    }
    return run(arguments, input);
}

// A member of a file's group may write it, but not give a new file its owner: the output is refused
// before the input is read, and the file stays its owner's, as it was.
TEST_F(OutputFile, whoseOwnerCannotBeKeptIsRefusedAndLeftAsItWas)
{
    std::string why;
    const auto asMember = [&why](const std::vector<std::string>& arguments) {
        return runCliAsMember(arguments, "Hello", why);
    };
    if (!asMember({"--version"})) {
        GTEST_SKIP() << why;
    }
    // The folder lets the member make files; the file is another user's, shared with the group.
    std::filesystem::permissions(path(""), std::filesystem::perms::all);
    write("shared.hex", "the owner's copy");
    ASSERT_EQ(chown(path("shared.hex").c_str(), 65534, Shared), 0);
    ASSERT_EQ(chmod(path("shared.hex").c_str(), 0660), 0);
    const ChildResult r = *asMember({"encrypt", "-o", path("shared.hex")});
    EXPECT_EQ(r.exitStatus, 2);
    EXPECT_NE(r.err.find("cannot write '" + path("shared.hex") + "': its owner and group cannot be kept"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(content("shared.hex"), "the owner's copy");
    struct stat after = {};
    ASSERT_EQ(stat(path("shared.hex").c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 65534U);
    EXPECT_EQ(names(), std::vector<std::string>{"shared.hex"});
}

// A folder its user may write but not read (mode 0333) takes a new file as > gives one, also through a
// symbolic link to nothing there; and a result refused after the link's target was made leaves nothing.
TEST_F(OutputFile, inAFolderThatCannotBeReadIsWrittenAsByTheShell)
{
    struct Row
    {
        const char* what;
        std::string name; // in the test's folder
        std::string input;
        int status;
        std::string err;             // a part of standard error; empty: it is empty
        std::vector<std::string> left; // the files in the folder "drop" afterwards
    };
    const std::string ciphertext = ciphertextFor(u"Hello", u"pw") + "\n";
    const Row rows[] = {
        {"a new file", "drop/new.hex", "Hello", 0, "", {"new.hex"}},
        {"a link to nothing", "link", "Hello", 0, "", {"new.hex"}},
        {"a link to nothing, the input refused", "link", "", 2, "standard input is empty", {}},
    };
    std::filesystem::create_directory(path("drop"));
    ASSERT_EQ(chmod(path("drop").c_str(), 0333), 0);
    std::filesystem::create_symlink("drop/new.hex", path("link"));
    std::string why;
    if (!runCliAsMember({"--version"}, "", why)) {
        GTEST_SKIP() << why;
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ChildResult r = *runCliAsMember({"encrypt", "-o", path(row.name)}, row.input, why);
        EXPECT_EQ(r.exitStatus, row.status) << r.err;
        if (row.err.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(row.err), std::string::npos) << r.err;
        }
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(path("drop"))) {
            left.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(left, row.left);
        if (row.status == 0) {
            EXPECT_EQ(content("drop/new.hex"), ciphertext);
        }
        EXPECT_TRUE(std::filesystem::is_symlink(path("link")));
        std::filesystem::remove(path("drop/new.hex"));
    }
}

TEST_F(OutputFile, standardOutputCutShortSaysTheOutputIsIncomplete)
{
    const ChildResult cut = runCliWithFileLimit("encrypt > " + path("notes.hex"), longText());
    EXPECT_EQ(cut.exitStatus, 2);
    EXPECT_NE(cut.err.find("cannot write standard output: "), std::string::npos) << cut.err;
    EXPECT_NE(cut.err.find("the output is incomplete"), std::string::npos) << cut.err;
    const std::string written = content("notes.hex");
    EXPECT_GT(written.size(), 0U);
    EXPECT_LT(written.size(), 2 * longText().size());

    ChildRun full;
    full.arguments = {"-c", "exec " + std::string(Cli) + " encrypt > /dev/full"};
    full.input = "Hello";
    full.environment = {passwordVariable("pw")};
    const ChildResult none = testing::runChild("/bin/sh", full);
    EXPECT_EQ(none.exitStatus, 2);
    EXPECT_NE(none.err.find("cannot write standard output: "), std::string::npos) << none.err;
    EXPECT_EQ(none.err.find("incomplete"), std::string::npos) << none.err;
}

// A standard stream closed at the start (">&-", "2>&-") keeps its number, so the files the program opens
// later (Qt's own among them) do not take it: the result meant for a closed standard output is refused
// with the reason a closed stream gives, whatever its size, instead of going into one of those files.
// So is -o naming a closed stream (as the shell refuses "> /dev/stdout" there), before the password is
// sought and the input read; /dev/null itself is still /dev/null.
TEST(ClosedStandardStream, refusesTheResultWithBadFileDescriptor)
{
    struct Row
    {
        const char* what;
        std::string commandLine;
        std::string input;
        int status;
        std::string out;
        std::string err;
        std::string shellFirst = "";
    };
    const std::string closedOutput = "zentrax-cli: cannot write standard output: Bad file descriptor\n";
    const auto closedName = [](const std::string& name) {
        return "zentrax-cli: cannot write '" + name + "': Bad file descriptor\n";
    };
    // Eight bytes, the unit in which a write to an event descriptor succeeds.
    const std::string eightBytes = ciphertextFor(u"12345678", u"pw") + "\n";
    const Row rows[] = {
        {"decrypt of eight bytes", "decrypt >&-", eightBytes, 2, "", closedOutput},
        {"decrypt of five bytes", "decrypt >&-", ciphertextFor(u"Hello", u"pw"), 2, "", closedOutput},
        {"encrypt", "encrypt >&-", "Hello", 2, "", closedOutput},
        {"help", "--help >&-", "", 2, "", closedOutput},
        {"standard error closed", "decrypt 2>&-", eightBytes, 0, "12345678", ""},
        {"both closed", "decrypt >&- 2>&-", eightBytes, 2, "", ""},
        {"encrypt -o /dev/stdout", "encrypt -o /dev/stdout >&-", "Hello", 2, "", closedName("/dev/stdout")},
        {"decrypt -o /dev/stdout", "decrypt -o /dev/stdout >&-", eightBytes, 2, "", closedName("/dev/stdout")},
        {"encrypt -o /proc/self/fd/1", "encrypt -o /proc/self/fd/1 >&-", "Hello", 2, "",
         closedName("/proc/self/fd/1")},
        {"encrypt -o /dev/fd/2", "encrypt -o /dev/fd/2 2>&-", "Hello", 2, "", ""},
        {"encrypt -o /dev/stderr", "encrypt -o /dev/stderr 2>&-", "Hello", 2, "", ""},
        {"-o /dev/stdout before the password and the input", "encrypt -o /dev/stdout >&-", "", 2, "",
         closedName("/dev/stdout"), "unset ZENTRAX_PASSWORD; "},
        {"-o /dev/null", "encrypt -o /dev/null >&-", "Hello", 0, "", ""},
        {"-o /dev/null, both closed", "decrypt -o /dev/null >&- 2>&-", eightBytes, 0, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ChildResult r = runCliInShell(row.commandLine, row.input, row.shellFirst);
        EXPECT_EQ(r.exitStatus, row.status) << r.err;
        EXPECT_EQ(r.out, row.out);
        EXPECT_EQ(r.err, row.err);
    }
}

// Decrypt writes the text in pieces; a piece of UTF-8 never ends inside a surrogate pair's character.
TEST(LargeText, decryptsASurrogatePairOnAPieceBoundaryWhole)
{
    for (const std::size_t at : {std::size_t{(1 << 19) - 2}, std::size_t{(1 << 19) - 1}, std::size_t{1 << 19}}) {
        std::u16string text(at, u'a');
        text += u"\U0001F600";
        text += std::u16string(1000, u'b');
        const ChildResult r = runCli({"decrypt"}, ciphertextFor(text, u"pw"), {passwordVariable("pw")});
        EXPECT_EQ(r.exitStatus, 0) << r.err;
        EXPECT_TRUE(r.out == *utf8Of(text)) << "pair at " << at;
    }
}

} // namespace
} // namespace zentrax
