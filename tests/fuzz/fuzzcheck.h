// What the harnesses share: a check that aborts, which libFuzzer reports as a crash together with its
// input and the replay program as a failed test, and a message box that counts what it is asked to show.
#pragma once

#include "modaes.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#define ZENTRAX_FUZZ_CHECK(condition)                                                                                  \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                         \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

namespace zentrax::fuzz {

// Bytes of ciphertext for a message of messageLength bytes: the message behind its 4-byte length,
// raised to whole 32-byte blocks.
constexpr std::size_t framedLength(std::size_t messageLength)
{
    return (messageLength + 4 + 31) / 32 * 32;
}

class CountingBox : public modAES::MessageBox
{
public:
    void information(std::u16string_view prompt, std::u16string_view title) noexcept override
    {
        ++shown;
        rightWords = rightWords && prompt == modAES::InvalidPasswordPrompt && title == modAES::InvalidPasswordTitle;
    }

    int shown = 0;
    bool rightWords = true; // every box shown so far carried the invalid-password prompt and title
};

} // namespace zentrax::fuzz
