// SPDX-License-Identifier: MIT
// zentrax-cli's run end to end: every refusal with its exit status and one line, and memory that
// runs out.
#include "cipher/engine.h"
#include "tests/cli/clichild.h"
#include "tests/support/childprocess.h"
#include "tests/support/sanitizers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

namespace zentrax {
namespace {

using namespace std::string_literals;
using testing::ChildResult;
using testing::ChildRun;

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
        {"an engine path the engine does not know", {"encrypt"}, "Hello", {SecretVariable, "ZENTRAX_ENGINE=fast"}, 2,
            "ZENTRAX_ENGINE=fast: not a path of this engine (table, vperm, aesni, vaes or armce)"},
        // the command line
        {"no command", {}, "Hello", {SecretVariable}, 2, "no command"},
        {"an unknown command", {"encrypts"}, "Hello", {SecretVariable}, 2, "unknown command 'encrypts'"},
        {"two commands", {"encrypt", "decrypt"}, "Hello", {SecretVariable}, 2, "one command only"},
        {"an unknown option", {"encrypt", "--bogus"}, "Hello", {SecretVariable}, 2, "Unknown option 'bogus'"},
        {"a password on the command line", {"encrypt", "--password", "secret"}, "Hello", {SecretVariable}, 2,
            "never taken from the command line"},
        {"--wrap with decrypt", {"decrypt", "--wrap", "64"}, h, {SecretVariable}, 2, "--wrap is for encrypt only"},
        {"--ignore-space with encrypt", {"encrypt", "--ignore-space"}, "Hello", {SecretVariable}, 2,
            "--ignore-space is for decrypt only"},
        {"--wrap without a count", {"encrypt", "--wrap", "-1"}, "Hello", {SecretVariable}, 2, "--wrap takes a number"},
        {"--wrap with a word", {"encrypt", "--wrap", "wide"}, "Hello", {SecretVariable}, 2, "not 'wide'"},
        {"--wrap with a blank after the count", {"encrypt", "--wrap", "12 "}, "Hello", {SecretVariable}, 2, "not '12 '"},
        {"--wrap with a blank before the count", {"encrypt", "--wrap", " 12"}, "Hello", {SecretVariable}, 2, "not ' 12'"},
        {"--wrap with a plus sign", {"encrypt", "--wrap", "+12"}, "Hello", {SecretVariable}, 2, "not '+12'"},
        {"--password-file without a file", {"encrypt", "--password-file"}, "Hello", {SecretVariable}, 2, "Missing value"},
        // empty input
        {"nothing to encrypt", {"encrypt"}, "", {SecretVariable}, 2, "standard input is empty"},
        {"nothing to decrypt", {"decrypt"}, "", {SecretVariable}, 2, "no ciphertext text"},
        {"only white space to decrypt", {"decrypt"}, " \r\n\t\n", {SecretVariable}, 2, "no ciphertext text"},
        // malformed ciphertext text
        {"an odd number of digits", {"decrypt"}, h.substr(1) + "\n", {SecretVariable}, 2, "odd number of digits (63)"},
        {"a letter outside A to F", {"decrypt"}, h.substr(0, 10) + "G" + h.substr(11), {SecretVariable}, 2,
            "byte 10 of standard input ('G') is not a hexadecimal digit"},
        {"a blank inside", {"decrypt"}, h.substr(0, 32) + " " + h.substr(32), {SecretVariable}, 2,
            "white space inside the ciphertext text at byte 32"},
        {"a line break inside", {"decrypt"}, h.substr(0, 32) + "\n" + h.substr(32) + "\n", {SecretVariable}, 2,
            "white space inside the ciphertext text at byte 32"},
        {"a digit followed by a blank", {"decrypt"}, h.substr(0, 63) + " 2", {SecretVariable}, 2, "white space inside"},
        {"a UTF-8 byte-order mark inside the digits", {"decrypt"}, h.substr(0, 2) + "\xEF\xBB\xBF" + h.substr(2),
            {SecretVariable}, 2, "white space inside the ciphertext text at byte 2"},
        {"a no-break space inside the digits", {"decrypt"}, h.substr(0, 3) + "\xC2\xA0" + h.substr(3), {SecretVariable}, 2,
            "white space inside the ciphertext text at byte 3"},
        {"a character that is not UTF-8 white space", {"decrypt"}, "\xC2\xA1" + h, {SecretVariable}, 2,
            "byte 0 of standard input (0xC2)"},
        {"UTF-16LE with a letter outside A to F", {"decrypt"}, "\xFF\xFE" + utf16leOf(u"0x"), {SecretVariable}, 2,
            "byte 4 of standard input ('x')"},
        {"UTF-16BE with a character beyond ASCII", {"decrypt"}, "\xFE\xFF" + utf16beOf(u"\u00E4"), {SecretVariable}, 2,
            "byte 2 of standard input (U+00E4)"},
        {"UTF-16 with an odd number of bytes", {"decrypt"}, "\xFF\xFE" + utf16leOf(u"A6") + "\n", {SecretVariable}, 2,
            "odd number of bytes (7) after its UTF-16 byte-order mark"},
        {"a mail's quoting with --ignore-space", {"decrypt", "--ignore-space"}, "> " + h.substr(0, 32) + "\n> " +
            h.substr(32), {SecretVariable}, 2, "byte 0 of standard input ('>')"},
        {"a 0x prefix", {"decrypt"}, "0x" + h, {SecretVariable}, 2, "byte 1 of standard input ('x')"},
        // encodings
        {"input that is not UTF-8", {"encrypt"}, "abc\xC0\xAF" "def", {SecretVariable}, 2,
            "not valid UTF-8 at byte 3; use --utf16le"},
        {"UTF-8 cut off by the end", {"encrypt"}, "ab\xE2\x82", {SecretVariable}, 2, "not valid UTF-8 at byte 2"},
        {"a surrogate in UTF-8", {"encrypt"}, "\xED\xA0\x80", {SecretVariable}, 2, "not valid UTF-8 at byte 0"},
        {"an odd number of UTF-16LE bytes", {"encrypt", "--utf16le"}, "H\0i"s, {SecretVariable}, 2, "odd number of bytes (3)"},
        {"a decrypted text UTF-8 cannot carry", {"decrypt"}, SurrogateCiphertext, {SecretVariable}, 2, "use --utf16le"},
        {"a password that is not UTF-8", {"encrypt"}, "Hello", {badPassword}, 2,
            "ZENTRAX_PASSWORD is not valid UTF-8 at byte 1"},
        // the password
        {"no password and no terminal", {"encrypt"}, "Hello", {}, 2, "no password"},
        {"an empty password", {"encrypt"}, "Hello", {passwordVariable("")}, 2, "empty"},
        {"a password file that is not there", {"encrypt", "--password-file", "/nonexistent/zentrax"}, "Hello",
            {SecretVariable}, 2, "cannot open the password file '/nonexistent/zentrax'"},
        {"a directory as password file", {"encrypt", "--password-file", "/"}, "Hello", {SecretVariable}, 2, "password file"},
        // the invalid-password box
        {"a wrong password", {"decrypt"}, h + "\n", {wrong}, 1, "[AES] Invalid password.\n"},
        {"a byte count not a multiple of 32", {"decrypt"}, h.substr(0, 62), {SecretVariable}, 1, "[AES] Invalid password.\n"},
        {"a single byte", {"decrypt"}, "A6", {SecretVariable}, 1, "[AES] Invalid password.\n"},
    };
    // clang-format on
    for (const engine::Path path : engine::AllPaths) {
        if (!engine::offered(path)) {
            const std::string setting = "ZENTRAX_ENGINE=" + std::string(engine::pathName(path));
            rows.push_back({"an engine path this processor lacks",
                            {"encrypt"},
                            "Hello",
                            {SecretVariable, setting},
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
    ZENTRAX_SKIP_UNDER_EMULATOR(takesTheAddressSpaceLimit);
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
        run.environment = {SecretVariable};
        run.inputFile = arguments[0] == "decrypt" ? digits.path() : "/dev/zero";
        // Decrypt holds the ciphertext bytes alone, half as many as the digits: 100 MiB of them pass its
        // limit, which leaves the program room enough to start (it needs under 60 MB).
        run.addressSpace = arguments[0] == "decrypt" ? 100'000'000 : 200'000'000;
        const ChildResult r = runCliChild(run);
        EXPECT_EQ(r.exitStatus, 2) << "signal " << r.signalNumber << ": " << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("memory ran out"), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace zentrax
