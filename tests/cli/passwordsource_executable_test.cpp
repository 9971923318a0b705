// SPDX-License-Identifier: MIT
// zentrax-cli's password file and variable end to end: the first line, its encodings, its bound, a
// name that is not UTF-8.
#include "tests/cli/clichild.h"
#include "tests/support/childprocess.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace zentrax {
namespace {

using testing::ChildResult;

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
    ::testing::Values(
        PasswordFile{"a line feed", "secret\n", {}, "Hello", HelloCiphertext},
        PasswordFile{"CR LF", "secret\r\n", {}, "Hello", HelloCiphertext},
        PasswordFile{"no line break", "secret", {}, "Hello", HelloCiphertext},
        PasswordFile{"more lines after the first", "secret\nsecond line\n", {}, "Hello", HelloCiphertext},
        PasswordFile{"over the environment", "secret\n", {passwordVariable("wrong")}, "Hello", HelloCiphertext},
        PasswordFile{"UTF-8", "p\xC3\xA4ssw\xC3\xB6rd\n", {}, NonAsciiText, NonAsciiCiphertext},
        // As the editors of Windows save it, the password typed into the window's box.
        PasswordFile{"a UTF-8 byte-order mark first", "\xEF\xBB\xBFsecret\r\n", {}, "Hello", HelloCiphertext},
        PasswordFile{"a line that ends at a lone CR", "secret\rsecond line", {}, "Hello", HelloCiphertext},
        PasswordFile{
            "UTF-16LE after its mark", "\xFF\xFE" + utf16leOf(u"secret\r\nmore"), {}, "Hello", HelloCiphertext},
        PasswordFile{"UTF-16BE after its mark", "\xFE\xFF" + utf16beOf(u"secret\r\n"), {}, "Hello", HelloCiphertext},
        PasswordFile{"UTF-16LE beyond ASCII",
                     "\xFF\xFE" + utf16leOf(u"p\u00E4ssw\u00F6rd\n"),
                     {},
                     NonAsciiText,
                     NonAsciiCiphertext},
        // U+010A is 0A 01 in UTF-16LE and U+0D00 is 0D 00 in UTF-16BE: neither is a line break.
        PasswordFile{"UTF-16LE with a line feed byte in a unit",
                     "\xFF\xFE" + utf16leOf(u"\u010Asecret"),
                     {},
                     "Hello",
                     ciphertextFor(u"Hello", u"\u010Asecret")},
        PasswordFile{"UTF-16BE with a carriage return byte in a unit",
                     "\xFE\xFF" + utf16beOf(u"\u0D00\u0A0Dx\n"),
                     {},
                     "Hello",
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
        {"bad UTF-8 after the UTF-8 mark",
         "\xEF\xBB\xBF"
         "ab\xFF\n",
         "not valid UTF-8 at byte 5"},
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

} // namespace
} // namespace zentrax
