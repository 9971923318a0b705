// SPDX-License-Identifier: MIT
// What the harnesses share: a check that aborts, which libFuzzer reports as a crash together with its
// input and the replay program as a failed test, and the comparison of every engine path. Their message
// box is the tests' recording double.
#pragma once

#include "cipher/engine.h"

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

// Calls call() on the active engine path and again on every other path the processor offers, checks
// that each gives the same result, and returns it. The active path is the same afterwards.
template <typename Call> auto onEveryPath(Call call)
{
    const engine::Path active = engine::activePath();
    const auto result = call();
    for (const engine::Path path : engine::AllPaths) {
        if (path != active && engine::usePath(path)) {
            const bool same = call() == result;
            static_cast<void>(engine::usePath(active));
            ZENTRAX_FUZZ_CHECK(same);
        }
    }
    return result;
}

} // namespace zentrax::fuzz
