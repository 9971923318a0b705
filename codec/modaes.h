// SPDX-License-Identifier: MIT
// The text codec between the window and the cipher engine: a text and a password become capital
// hexadecimal ciphertext text and back. Texts are UTF-16 code units; their byte image is UTF-16LE.
// This is also where the one message the user ever sees, the invalid-password box, is raised.
#pragma once

#include "cipher/bytearray.h"
#include "codec/ciphertext.h"

#include <cstddef>
#include <functional>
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

// Reads hexadecimal ciphertext text (digits in either case) and decrypts it under password, by the rules
// of ciphertext.h (ciphertext::decrypt): white space only where spaces allows it.
// Returns the empty text without any message when either argument is empty or the text is not pairs
// of hexadecimal digits (odd length, any other character, white space where it is not allowed).
// Returns the empty text after box.information(InvalidPasswordPrompt, InvalidPasswordTitle) when the
// digits were read but gave no message (ciphertext::isInvalidPassword): a wrong password, a one-byte
// message, or a byte count that is not a positive multiple of 32. Never throws.
[[nodiscard]] std::u16string DecryptFromHex(std::u16string_view text, std::u16string_view password, MessageBox& box,
                                            ciphertext::Spaces spaces) noexcept;

// For a front end that holds a large text's UTF-16LE byte image in memory of its own and moves the
// digits as ASCII in pieces (zentrax-cli): the digits of EncryptToHex without a copy of the text. Such a
// front end decrypts through ciphertext::decrypt, which reads the digits as bytes.

enum class Written
{
    Done,         // every digit was handed over
    NotEncrypted, // the image is empty or too long to frame; nothing was handed over
    Stopped,      // write returned false; the digits before that piece were handed over
};

// Hands EncryptToHex's digits of the text whose byte image is image, as ASCII, to write: in order, in
// pieces of at most DigitPiece digits, each piece only once the one before returned true. Throws
// std::bad_alloc when memory runs out before the first piece, and what write throws.
inline constexpr std::size_t DigitPiece = std::size_t{1} << 20;
[[nodiscard]] Written EncryptImageToHex(std::span<const Byte> image, std::u16string_view password,
                                        const std::function<bool(std::string_view digits)>& write);

// For a front end that keeps the whole ciphertext text (the browser edition): how many digits
// EncryptToHex gives for a text whose byte image is imageSize bytes long, two a byte of its framed
// message; 0 when the image is empty or too long to frame.
[[nodiscard]] std::size_t HexLength(std::size_t imageSize) noexcept;

// Writes EncryptToHex's digits of the text whose byte image is image, as ASCII, straight into out, which
// must hold HexLength(image.size()) characters (that count is written, nothing after it). password must
// not be empty. Throws RuntimeError(SubscriptOutOfRange), writing nothing, when out is shorter or the
// image cannot be framed.
void EncryptImageToHex(std::span<const Byte> image, std::u16string_view password, std::span<char> out);

} // namespace zentrax::modAES
