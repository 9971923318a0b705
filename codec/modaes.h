// SPDX-License-Identifier: MIT
// The text codec between the window and the cipher engine: a text and a password become capital
// hexadecimal ciphertext text and back. Texts are UTF-16 code units; their byte image is UTF-16LE.
// This is also where the one message the user ever sees, the invalid-password box, is raised.
#pragma once

#include "bytearray.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zentrax::modAES {

inline constexpr std::u16string_view InvalidPasswordPrompt = u"[AES] Invalid password.";
inline constexpr std::u16string_view InvalidPasswordTitle = u"Error";

// Where DecryptFromHex shows its message. The window shows a modal box with the information icon
// and a single OK button; other front ends and the tests supply their own.
class MessageBox
{
public:
    virtual ~MessageBox() = default;
    // Shows prompt under title and returns once the user has closed it. Must not throw.
    virtual void information(std::u16string_view prompt, std::u16string_view title) noexcept = 0;
};

// Encrypts text under password and writes the ciphertext as two capital hexadecimal digits a byte,
// 64 digits a 32-byte block, with nothing between them. Returns the empty text when either argument
// is empty or the text is too long to frame (or memory runs out). Shows nothing and never throws.
[[nodiscard]] std::u16string EncryptToHex(std::u16string_view text, std::u16string_view password) noexcept;

// Reads hexadecimal ciphertext text (digits in either case) and decrypts it under password.
// Returns the empty text without any message when either argument is empty or the text is not pairs
// of hexadecimal digits (odd length, any other character, white space included). Returns the empty
// text after box.information(InvalidPasswordPrompt, InvalidPasswordTitle) when the digits were read
// but gave no message: a wrong password, or a byte count that is not a positive multiple of 32.
// Never throws.
[[nodiscard]] std::u16string DecryptFromHex(std::u16string_view text, std::u16string_view password,
                                            MessageBox& box) noexcept;

// For a front end that reads a large ciphertext's digits in pieces into memory of its own
// (zentrax-cli), the half of DecryptFromHex after the digits, without a copy.

// Decrypts the ciphertext bytes that DecryptFromHex reads from its digits, in place, and returns the
// length of the byte image, which then lies at AES::MessageOffset. 0 whenever DecryptFromHex would
// show the invalid-password box for these bytes (and for an empty password, or memory running out).
// A byte image of an odd length ends in a byte DecryptFromHex drops. Never throws.
[[nodiscard]] std::size_t DecryptImageInPlace(std::span<Byte> ciphertext, std::u16string_view password) noexcept;

} // namespace zentrax::modAES
