// SPDX-License-Identifier: MIT
// zentrax-cli encrypt: the text on standard input (UTF-8, or raw UTF-16LE) becomes its ciphertext text
// and a line feed, in one line or wrapped.
#pragma once

#include "cli/command.h"
#include "cli/secrets.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zentrax::cli {

class Encrypt final : public Command
{
public:
    explicit Encrypt(const TextOptions& options) noexcept : m_options(options) {}

    // Keeps the input, which is the text, and counts its UTF-16LE image against the longest message the
    // ciphertext format holds: two bytes for each byte that starts a UTF-8 sequence, two more for a
    // four-byte sequence, which is a surrogate pair (bytes that are not UTF-8 are refused by run anyway);
    // with --utf16le the bytes themselves. Throws std::bad_alloc.
    // Makes room for the input at once, up to what take can accept, so a large text is not moved as it
    // comes in.
    void expect(std::size_t inputBytes) override;
    [[nodiscard]] bool take(std::string_view block) override;
    [[nodiscard]] std::string refusal() const override;

    // Encrypts the text taken with password and writes its ciphertext text and a line feed. The input is
    // wiped and released as soon as the text is decoded from it, so a large text is held once. The
    // refusal, with its reason, of an input that is empty or not in its encoding.
    [[nodiscard]] RunResult run(std::u16string_view password, Output& output) override;

private:
    TextOptions m_options;
    std::size_t m_imageBytes = 0; // of the input taken so far
    // The input, which must be whole before the first block is encrypted: the length comes first.
    SecretBytes m_input;
};

} // namespace zentrax::cli
