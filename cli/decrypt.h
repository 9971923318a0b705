// SPDX-License-Identifier: MIT
// zentrax-cli decrypt: the ciphertext text on standard input (ciphertextinput.h) becomes the text it
// came from (UTF-8, or raw UTF-16LE).
//
// Implementation notes. The input is read once: each block goes straight into the codec's reader,
// which turns the digits into ciphertext bytes, and only those bytes are held, half as many as the
// digits. Once the input is whole and every rule of ciphertext text holds, the held bytes are decrypted
// a piece at a time and the text written as it comes, each piece wiped after use, so the plaintext is
// never held whole. UTF-8 cannot carry an unpaired surrogate, and that refusal too must come before the
// first byte of output, so for UTF-8 output a first decryption only looks for one (and learns whether
// the password fits); the second writes. Raw UTF-16LE carries any text, and the first block says
// whether the password fits, so that output takes one decryption. Where nobody sees the output before
// it is finished (-o with an unnamed new file), nothing is held: the ciphertext is decrypted and the text
// written as the input is read, and a refusal found at the end leaves the unnamed file nowhere.
#pragma once

#include "cli/ciphertextinput.h"
#include "cli/command.h"

#include <memory>

namespace zentrax::cli {

class Decrypt final : public Command
{
public:
    explicit Decrypt(const TextOptions& options) noexcept;
    ~Decrypt() override;
    Decrypt(const Decrypt&) = delete;
    Decrypt& operator=(const Decrypt&) = delete;

    // Decrypts as it reads when output is unseen until finished.
    void begin(std::u16string_view password, Output& output) override;

    // Reads the input by the codec's rules of ciphertext text (ciphertextinput.h), keeping its ciphertext
    // bytes: false as soon as it can no longer become such text. Throws std::bad_alloc.
    [[nodiscard]] bool take(std::string_view block) override;
    [[nodiscard]] std::string refusal() const override;

    // Decrypts the ciphertext text taken with password and writes the text (with --crlf each CR LF turned
    // into LF). WrongPassword with the window's invalid-password line when the password does not fit; the
    // refusal, with its reason, of anything the codec does not take as ciphertext text (with white space
    // anywhere under --ignore-space), and of a text UTF-8 cannot carry.
    [[nodiscard]] RunResult run(std::u16string_view password, Output& output) override;

private:
    struct Stream;

    TextOptions m_options;
    CiphertextInput m_input;
    std::unique_ptr<Stream> m_stream; // set when decrypting as it reads
};

} // namespace zentrax::cli
