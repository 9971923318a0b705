// SPDX-License-Identifier: MIT
// zentrax-cli's two commands, from standard input read whole to the result written through Output,
// and the measure of how much input each can take.
#pragma once

#include "cliapp.h"
#include "commandline.h"
#include "output.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <string_view>

namespace zentrax::cli {

// Counts standard input as it comes in against what the ciphertext format can hold. For encrypt that is
// the text's UTF-16LE image: two bytes for each byte that starts a UTF-8 sequence, two more for a
// four-byte sequence, which is a surrogate pair (bytes that are not UTF-8 are refused later anyway);
// with --utf16le the bytes themselves. For decrypt, the bytes.
class InputMeter
{
public:
    // options must outlive the meter.
    explicit InputMeter(const Options& options) noexcept : m_options(options) {}

    // Counts block; false once the input has passed the bound.
    [[nodiscard]] bool add(QByteArrayView block) noexcept;

    // Why the input was refused once add gave false, for a line on standard error.
    [[nodiscard]] QString refusal() const;

private:
    [[nodiscard]] qsizetype bound() const noexcept;

    const Options& m_options;
    qsizetype m_count = 0;
};

// Encrypts the text input holds (UTF-8, or UTF-16LE with options.utf16le) with password and writes
// its ciphertext text and a line feed to output. input is wiped and released as soon as the text is
// decoded from it, so a large text is held once. The refusal, with its reason, of an input that is
// empty or not in its encoding, before any output.
[[nodiscard]] RunResult encrypt(const Options& options, QByteArray& input, std::u16string_view password,
                                Output& output);

// Decrypts the ciphertext text input holds with password and writes the text to output (UTF-8, or
// UTF-16LE with options.utf16le). input is released once its digits are read. WrongPassword with the
// window's invalid-password line when the password does not fit; the refusal, with its reason, of
// anything that is not one run of an even number of hexadecimal digits with white space around it,
// before any output.
[[nodiscard]] RunResult decrypt(const Options& options, QByteArray& input, std::u16string_view password,
                                Output& output);

} // namespace zentrax::cli
