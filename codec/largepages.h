// SPDX-License-Identifier: MIT
// Memory for the codec's large texts: the digits of a long ciphertext, the message decrypted from one.
// They are written once from start to end right after they are made, so their pages are asked to be
// large before their first touch.
#pragma once

#include <cstddef>
#include <string>

namespace zentrax::largepages {

// Asks the system to back the memory of a large buffer, which is about to be written for the first
// time, with large pages: on Linux (transparent huge pages in madvise mode) a first touch of 4 KiB
// pages costs about as much as writing them several times. Only whole 2 MiB pages inside the range are
// affected. Changes nothing a program can observe but speed and a little resident memory.
void advise(void* data, std::size_t size) noexcept;

// A text of size code units, each to be overwritten, its memory advised large. Throws std::bad_alloc.
[[nodiscard]] std::u16string text(std::size_t size);

} // namespace zentrax::largepages
