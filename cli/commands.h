// SPDX-License-Identifier: MIT
// zentrax-cli's two commands, from standard input read whole to the result written through Output,
// and the measure of how much input each can take.
#pragma once

#include "cli/ciphertextinput.h"
#include "cli/cliapp.h"
#include "cli/commandline.h"
#include "cli/output.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <string_view>

namespace zentrax::cli {

// Counts standard input as it comes in against what the command can take. For encrypt that is the
// text's UTF-16LE image, as long as the ciphertext format holds: two bytes for each byte that starts a
// UTF-8 sequence, two more for a four-byte sequence, which is a surrogate pair (bytes that are not UTF-8
// are refused later anyway); with --utf16le the bytes themselves. For decrypt, ciphertext text
// (ciphertextinput.h): the input is refused as soon as it can no longer become that.
class InputMeter
{
public:
    // options must outlive the meter.
    explicit InputMeter(const Options& options) noexcept;

    // Counts block; false once the input has passed the bound or can no longer become ciphertext text.
    [[nodiscard]] bool add(QByteArrayView block) noexcept;

    // Why the input was refused once add gave false, for a line on standard error; input is all of it
    // that was read.
    [[nodiscard]] QString refusal(QByteArrayView input) const;

private:
    const Options& m_options;
    qsizetype m_count = 0;
    CiphertextInput m_ciphertext;
};

// Encrypts the text input holds (UTF-8, or UTF-16LE with options.utf16le) with password and writes
// its ciphertext text and a line feed to output. input is wiped and released as soon as the text is
// decoded from it, so a large text is held once. The refusal, with its reason, of an input that is
// empty or not in its encoding, before any output.
[[nodiscard]] RunResult encrypt(const Options& options, QByteArray& input, std::u16string_view password,
                                Output& output);

// Decrypts the ciphertext text input holds (ciphertextinput.h) with password and writes the text to
// output (UTF-8, or UTF-16LE with options.utf16le; with options.crlf each CR LF turned into LF).
// WrongPassword with the window's invalid-password line when the password does not fit; the refusal,
// with its reason, of anything the codec does not take as ciphertext text (with white space anywhere
// when options.ignoreSpace), before any output. Throws std::bad_alloc when memory runs out.
[[nodiscard]] RunResult decrypt(const Options& options, QByteArray& input, std::u16string_view password,
                                Output& output);

} // namespace zentrax::cli
