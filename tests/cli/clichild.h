// SPDX-License-Identifier: MIT
// Running the built zentrax-cli as a child process in the end-to-end tests, and what they build their
// inputs and expected outputs from: the text encodings written here independently of the program, the
// codec's own ciphertext text, a file removed again when the test ends.
#pragma once

#include "codec/modaes.h"
#include "tests/support/childprocess.h"
#include "tests/support/codecvectors.h"

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unistd.h>

namespace zentrax {

// The built program, as the build names it.
inline constexpr const char* Cli = ZENTRAX_CLI;

// Runs the program under test: the built zentrax-cli; or, where ZENTRAX_CLI_EXE names a zentrax-cli.exe,
// that program under wine, started by the Windows build's wrapper (ZENTRAX_WINE) with the run's
// arguments after it. The Windows build runs the end-to-end cases that apply there that way.
inline testing::ChildResult runCliChild(testing::ChildRun run)
{
    const char* exe = std::getenv("ZENTRAX_CLI_EXE");
    if (exe == nullptr || *exe == '\0') {
        return testing::runChild(Cli, run);
    }
    run.arguments.insert(run.arguments.begin(), exe);
    return testing::runChild(ZENTRAX_WINE, run);
}

inline testing::ChildResult runCli(std::vector<std::string> arguments, std::string input,
                                   std::vector<std::string> environment = {})
{
    testing::ChildRun run;
    run.arguments = std::move(arguments);
    run.input = std::move(input);
    run.environment = std::move(environment);
    return runCliChild(std::move(run));
}

inline std::string passwordVariable(const std::string& utf8)
{
    return "ZENTRAX_PASSWORD=" + utf8;
}

// UTF-8 written here independently of the program; nullopt for a text with an unpaired surrogate.
inline std::optional<std::string> utf8Of(std::u16string_view text)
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

inline std::string utf16leOf(std::u16string_view text)
{
    std::string out;
    for (const char16_t unit : text) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

inline std::string utf16beOf(std::u16string_view text)
{
    std::string out;
    for (const char16_t unit : text) {
        out += static_cast<char>(unit >> 8);
        out += static_cast<char>(unit & 0xFF);
    }
    return out;
}

// The code units of an ASCII text.
inline std::u16string asUnits(const std::string& ascii)
{
    return {ascii.begin(), ascii.end()};
}

inline std::string ciphertextFor(std::u16string_view text, std::u16string_view password)
{
    const std::u16string digits = modAES::EncryptToHex(text, password);
    return std::string(digits.begin(), digits.end());
}

inline const std::string& HelloCiphertext = testing::helloCiphertext();

// The password variable most runs are given.
inline const std::string SecretVariable = passwordVariable("secret");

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

} // namespace zentrax
