// SPDX-License-Identifier: MIT
// zentrax-cli decrypt: the ciphertext text on standard input (ciphertextinput.h) becomes the text it
// came from (UTF-8, or raw UTF-16LE).
#pragma once

#include "cli/ciphertextinput.h"
#include "cli/command.h"

namespace zentrax::cli {

class Decrypt final : public Command
{
public:
    explicit Decrypt(const TextOptions& options) noexcept;

    // Reads the input by the codec's rules of ciphertext text (ciphertextinput.h): false as soon as it
    // can no longer become such text.
    [[nodiscard]] bool take(QByteArrayView block) noexcept override;
    [[nodiscard]] QString refusal(QByteArrayView input) const override;

    // Decrypts the ciphertext text input holds with password and writes the text (with --crlf each CR LF
    // turned into LF). WrongPassword with the window's invalid-password line when the password does not
    // fit; the refusal, with its reason, of anything the codec does not take as ciphertext text (with
    // white space anywhere under --ignore-space), and of a text UTF-8 cannot carry.
    [[nodiscard]] RunResult run(QByteArray& input, std::u16string_view password, Output& output) override;

private:
    TextOptions m_options;
    CiphertextInput m_input;
};

} // namespace zentrax::cli
