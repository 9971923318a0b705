// What the harnesses share: a check that aborts, which libFuzzer reports as a crash together with its
// input and the replay program as a failed test. Their message box is the tests' recording double.
#pragma once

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

} // namespace zentrax::fuzz
