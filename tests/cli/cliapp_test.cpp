// SPDX-License-Identifier: MIT
// zentrax-cli in-process: where the password comes from, and that standard input is read only once
// the command line and the password have been accepted.
#include "cli/cliapp.h"
#include "codec/modaes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace zentrax::cli {
namespace {

std::string encryptOutput(std::u16string_view text, std::u16string_view password)
{
    const std::u16string digits = modAES::EncryptToHex(text, password);
    return std::string(digits.begin(), digits.end()) + "\n";
}

// An environment whose sources are recorded when used.
struct FakeSurroundings
{
    std::optional<std::string> variable;
    std::optional<std::string> terminal; // nullopt: the process has no terminal
    std::string input = "Hello";
    int asked = 0;
    int inputReads = 0;
    std::string output{};                  // what reached standard output
    std::optional<std::size_t> accepted{}; // standard output fails once this many bytes were written

    Environment environment()
    {
        Environment e;
        if (variable) {
            e.passwordVariable.emplace(std::string(*variable));
        }
        e.askPassword = [this]() -> std::optional<SecretBytes> {
            ++asked;
            if (!terminal) {
                return std::nullopt;
            }
            return SecretBytes(std::string(*terminal));
        };
        e.readInput = [this](const InputAcceptor& accept, std::string&) {
            ++inputReads;
            return accept(input) ? InputRead::Whole : InputRead::Stopped;
        };
        e.writeOutput = [this](std::string_view bytes, std::string& reason) {
            if (accepted && output.size() + bytes.size() > *accepted) {
                const std::size_t written = *accepted - output.size();
                output += bytes.substr(0, written);
                reason = "No space left on device";
                return written;
            }
            output += bytes;
            return bytes.size();
        };
        return e;
    }
};

struct SourceCase
{
    const char* name;
    std::optional<std::string> file;
    std::optional<std::string> variable;
    std::optional<std::string> terminal;
    std::u16string expectedPassword; // empty: refused
    int expectedAsks;
};

void PrintTo(const SourceCase& c, std::ostream* os)
{
    *os << c.name;
}

const SourceCase SourceCases[] = {
    {"the file comes first", "secret\n", "wrong", "wrong", u"secret", 0},
    {"then the variable", std::nullopt, "secret", "wrong", u"secret", 0},
    {"the terminal last", std::nullopt, std::nullopt, "secret", u"secret", 1},
    {"the terminal's line is UTF-8", std::nullopt, std::nullopt, "p\xC3\xA4ss", u"p\u00E4ss", 1},
    {"no source and no terminal", std::nullopt, std::nullopt, std::nullopt, u"", 1},
    {"a variable set to nothing is refused, not passed over", std::nullopt, "", "secret", u"", 0},
    {"an empty first line is refused", "\r\nsecret\n", "secret", "secret", u"", 0},
    {"an empty line typed is refused", std::nullopt, std::nullopt, "", u"", 1},
};

class PasswordSources : public ::testing::TestWithParam<SourceCase>
{
};

TEST_P(PasswordSources, areTriedInOrderAndTheTerminalOnlyWhenNeeded)
{
    const SourceCase& c = GetParam();
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zentrax-cliapp-test-" + std::to_string(getpid()) + "-password");
    std::vector<std::string> arguments{"zentrax-cli", "encrypt"};
    if (c.file) {
        std::ofstream(path, std::ios::binary) << *c.file;
        arguments.insert(arguments.end(), {"--password-file", path.string()});
    }
    FakeSurroundings surroundings{c.variable, c.terminal};
    const RunResult result = run(arguments, surroundings.environment());
    std::filesystem::remove(path);

    EXPECT_EQ(surroundings.asked, c.expectedAsks);
    if (c.expectedPassword.empty()) {
        EXPECT_EQ(result.exitStatus, Refused);
        EXPECT_TRUE(surroundings.output.empty());
        EXPECT_NE(result.err.find("password"), std::string::npos) << result.err;
        EXPECT_EQ(surroundings.inputReads, 0);
    } else {
        EXPECT_EQ(result.exitStatus, Done) << result.err;
        EXPECT_EQ(surroundings.output, encryptOutput(u"Hello", c.expectedPassword));
        EXPECT_EQ(surroundings.inputReads, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PasswordSources, ::testing::ValuesIn(SourceCases));

// A script that gets its command line wrong must not have its input swallowed first.
TEST(StandardInput, isNotReadWhenTheCommandLineIsRefused)
{
    const std::vector<std::string> refusedLines[] = {
        {"zentrax-cli"},
        {"zentrax-cli", "encrypt", "--bogus"},
        {"zentrax-cli", "decrypt", "--wrap", "64"},
        {"zentrax-cli", "encrypt", "extra"},
    };
    for (const std::vector<std::string>& arguments : refusedLines) {
        const std::string line = arguments.back();
        FakeSurroundings surroundings{"secret", std::nullopt};
        const RunResult result = run(arguments, surroundings.environment());
        EXPECT_EQ(result.exitStatus, Refused) << line;
        EXPECT_EQ(surroundings.inputReads, 0) << line;
        EXPECT_EQ(surroundings.asked, 0) << line;
    }
}

TEST(StandardInput, thatCannotBeReadIsRefused)
{
    FakeSurroundings surroundings{"secret", std::nullopt};
    Environment environment = surroundings.environment();
    environment.readInput = [](const InputAcceptor&, std::string& reason) {
        reason = "Is a directory";
        return InputRead::Failed;
    };
    const RunResult result = run({"zentrax-cli", "encrypt"}, environment);
    EXPECT_EQ(result.exitStatus, Refused);
    EXPECT_TRUE(surroundings.output.empty());
    EXPECT_EQ(result.err, "zentrax-cli: cannot read standard input: Is a directory\n");
}

// The size a redirected file reports only makes room ahead: a size that is short, long, none or absent
// gives the same ciphertext, which the blocks read make.
TEST(StandardInput, whoseSizeIsReportedGivesTheSameCiphertextWhateverTheSize)
{
    const std::u16string text = u"H\u00E9llo, w\u00F6rld";
    const std::string utf8 = "H\xC3\xA9llo, w\xC3\xB6rld";
    const std::string utf16le(reinterpret_cast<const char*>(text.data()), 2 * text.size());
    for (const bool raw : {false, true}) {
        const std::string& input = raw ? utf16le : utf8;
        const std::optional<std::size_t> sizes[] = {std::nullopt, 0, input.size() - 3, input.size(), input.size() + 5};
        for (const std::optional<std::size_t> size : sizes) {
            SCOPED_TRACE(std::string(raw ? "--utf16le, size " : "UTF-8, size ") +
                         (size ? std::to_string(*size) : "none"));
            FakeSurroundings surroundings{"secret", std::nullopt};
            surroundings.input = input;
            Environment environment = surroundings.environment();
            environment.inputSize = [size] { return size; };
            std::vector<std::string> arguments{"zentrax-cli", "encrypt"};
            if (raw) {
                arguments.emplace_back("--utf16le");
            }
            const RunResult result = run(arguments, environment);
            EXPECT_EQ(result.exitStatus, Done) << result.err;
            EXPECT_EQ(surroundings.output, encryptOutput(text, u"secret"));
        }
    }
}

// A run on standard input that arrives block by block, as the program reads it.
struct BlockRun
{
    RunResult result;
    std::size_t fed = 0; // the blocks offered: the last is the refused one, when one was
    std::string output;  // what reached standard output
};

// Runs zentrax-cli with arguments and the password variable, offering block(k) for k = 1 to count as
// standard input until one is refused.
BlockRun runOnBlocks(std::vector<std::string> arguments, const std::string& password, std::size_t count,
                     const std::function<std::string_view(std::size_t)>& block)
{
    FakeSurroundings surroundings{password, std::nullopt};
    Environment environment = surroundings.environment();
    BlockRun r;
    environment.readInput = [&](const InputAcceptor& accept, std::string&) {
        for (r.fed = 1; r.fed <= count; ++r.fed) {
            if (!accept(block(r.fed))) {
                return InputRead::Stopped;
            }
        }
        return InputRead::Whole;
    };
    arguments.insert(arguments.begin(), "zentrax-cli");
    r.result = run(arguments, environment);
    r.output = surroundings.output;
    return r;
}

// Input longer than the ciphertext format holds is refused at the block that passes the bound, not
// after all of it (standard input may be /dev/zero). The blocks are 1 MiB, as the program reads them.
TEST(StandardInput, isRefusedAtTheBlockThatPassesWhatTheFormatHolds)
{
    constexpr std::size_t Block = std::size_t{1} << 20;
    struct Row
    {
        const char* what;
        std::vector<std::string> arguments;
        std::string_view fill; // repeated to fill each block
        std::size_t blocks;    // the block whose bytes first pass the bound
        const char* says;
    };
    const Row rows[] = {
        // Each byte of ASCII is two bytes of the UTF-16LE image: 2^31 - 36 bytes are passed in block 1024.
        {"encrypt, UTF-8", {"encrypt"}, "a", 1024, "too long"},
        // A four-byte sequence is a surrogate pair, four bytes of the image: passed in block 2048.
        {"encrypt, UTF-8 beyond U+FFFF", {"encrypt"}, "\xF0\x9F\x98\x80", 2048, "too long"},
        // The bytes are the image themselves: passed in block 2048.
        {"encrypt, UTF-16LE", {"encrypt", "--utf16le"}, "a", 2048, "too long"},
        // Digits past the longest ciphertext text (2^32 - 64 digits) are read on to the bound, which
        // leaves a mebibyte of room for white space around them, so it is passed in block 4097 (digits
        // after it would still make a text that decrypts to the invalid-password line, not a refusal).
        {"decrypt", {"decrypt"}, "0", 4097, "longer than"},
        // A character that no ciphertext text holds ends the reading at its block, the first.
        {"decrypt, not a digit", {"decrypt"}, "x", 1, "byte 0 of standard input ('x')"},
        // White space alone could still be followed by digits, but not past the mebibyte of it decrypt
        // takes: passed in block 2.
        {"decrypt, white space", {"decrypt"}, " ", 2, "more than 1048576 bytes of white space"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string filled; // one block, offered again and again
        while (filled.size() < Block) {
            filled += row.fill;
        }
        const BlockRun r = runOnBlocks(row.arguments, "secret", 2 * row.blocks,
                                       [&filled](std::size_t) { return std::string_view(filled); });
        EXPECT_EQ(r.result.exitStatus, Refused);
        EXPECT_EQ(r.fed, row.blocks);
        EXPECT_TRUE(r.output.empty());
        EXPECT_NE(r.result.err.find(row.says), std::string::npos) << r.result.err;
    }
}

// Decrypt's input as a slow pipe gives it, a byte a block: the UTF-16 mark and each code unit arrive in
// halves, and the input is refused at the very block that completes the first unit no ciphertext text
// holds, in either byte order.
TEST(StandardInput, ofDecryptIsReadAsItsMarkShowsWhateverTheBlocks)
{
    const std::string digits = encryptOutput(u"Hello", u"pw");
    std::string little = "\xFF\xFE";
    std::string big = "\xFE\xFF";
    for (const char c : digits) {
        little += {c, '\0'};
        big += {'\0', c};
    }
    struct Row
    {
        const char* what;
        std::string input;
        std::size_t refusedAt; // the block that is refused, counted from 1; 0: the text decrypts
    };
    const Row rows[] = {
        {"UTF-16LE", little, 0},
        {"UTF-16BE", big, 0},
        {"UTF-16LE with a letter", little.substr(0, 6) + std::string("x\0", 2) + little.substr(6), 8},
        {"UTF-16BE with a letter", big.substr(0, 6) + std::string("\0x", 2) + big.substr(6), 8},
        {"UTF-8 after its mark, with a letter",
         "\xEF\xBB\xBF"
         "AB"
         "x" +
             digits,
         6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string& input = row.input;
        const BlockRun r = runOnBlocks({"decrypt"}, "pw", input.size(),
                                       [&input](std::size_t k) { return std::string_view(input).substr(k - 1, 1); });
        if (row.refusedAt == 0) {
            EXPECT_EQ(r.result.exitStatus, Done) << r.result.err;
            EXPECT_EQ(r.output, "Hello");
        } else {
            EXPECT_EQ(r.result.exitStatus, Refused);
            EXPECT_EQ(r.fed, row.refusedAt);
            EXPECT_NE(r.result.err.find("('x')"), std::string::npos) << r.result.err;
        }
    }
}

// Output that fails part-way: the status is not 0 and the line says whether any of it was written.
TEST(StandardOutput, thatFailsSaysWhetherTheOutputIsIncomplete)
{
    std::string text;
    for (int i = 0; i < 300000; ++i) {
        text += static_cast<char>('a' + i % 26);
    }
    const std::string ciphertext = encryptOutput(std::u16string(text.begin(), text.end()), u"pw");
    struct Row
    {
        const char* what;
        const char* command;
        std::string input;
        std::size_t accepted;
        bool incomplete;
    };
    const Row rows[] = {
        {"encrypt, nothing written", "encrypt", text, 0, false},
        {"encrypt, after the first piece", "encrypt", text, 1 << 20, true},
        {"encrypt, all digits but the line feed", "encrypt", text, ciphertext.size() - 1, true},
        {"decrypt, nothing written", "decrypt", ciphertext, 0, false},
        {"decrypt, part of the text", "decrypt", ciphertext, 5000, true},
    };
    for (const Row& row : rows) {
        FakeSurroundings surroundings{"pw", std::nullopt};
        surroundings.input = row.input;
        surroundings.accepted = row.accepted;
        const RunResult result = run({"zentrax-cli", row.command}, surroundings.environment());
        EXPECT_EQ(result.exitStatus, Refused) << row.what;
        EXPECT_EQ(surroundings.output.size(), row.accepted) << row.what;
        EXPECT_NE(result.err.find("cannot write standard output: No space left on device"), std::string::npos)
            << row.what << ": " << result.err;
        EXPECT_EQ(result.err.find("the output is incomplete") != std::string::npos, row.incomplete)
            << row.what << ": " << result.err;
    }
    // The same output in full, for the rows above to be cut from.
    FakeSurroundings whole{"pw", std::nullopt};
    whole.input = text;
    EXPECT_EQ(run({"zentrax-cli", "encrypt"}, whole.environment()).exitStatus, Done);
    EXPECT_EQ(whole.output, ciphertext);
}

} // namespace
} // namespace zentrax::cli
