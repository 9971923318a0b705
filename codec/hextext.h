// SPDX-License-Identifier: MIT
// Conversions between texts, their UTF-16LE byte images and hexadecimal digit text, as the codec
// uses them. Plain functions, so other front ends can frame their input the same way. The byte image of
// a text is its code units two bytes each, low byte first, whatever the processor's byte order.
#pragma once

#include "cipher/bytearray.h"

#include <bit>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zentrax::hextext {

// The raw UTF-16LE encoding of text, low byte first, two bytes a code unit. Throws std::bad_alloc.
[[nodiscard]] ByteArray byteImage(std::u16string_view text);

// Two capital hexadecimal digits a byte, high four bits first. Throws std::bad_alloc.
[[nodiscard]] std::u16string toHex(const ByteArray& bytes);

// Whether a text's code units already lie in memory as its byte image: on a little-endian processor.
// The helpers below are where a caller asks it.
inline constexpr bool UnitsAreImage = std::endian::native == std::endian::little;

// A view of text's byte image: text's own memory where UnitsAreImage, else a copy the view holds (and
// wipes). text must outlive the view. Throws std::bad_alloc, only where it copies.
class ImageView
{
public:
    explicit ImageView(std::u16string_view text);

    [[nodiscard]] std::span<const Byte> bytes() const noexcept { return m_bytes; }

private:
    ByteArray m_copy;
    std::span<const Byte> m_bytes;
};

// How many bytes of ciphertext the codec converts and runs through the engine at a time: a stack buffer
// that stays in the first-level cache between the digits, the blocks and the text. A whole number of
// 32-byte blocks.
inline constexpr std::size_t Piece = 4096;
static_assert(Piece % 32 == 0);

// The same conversions into memory the caller holds, for texts too large to copy. Digits are
// written and read with the processor's vector instructions where it has them.

// Writes the byte image of text (2 * text.size() bytes) to out.
void writeImage(std::u16string_view text, Byte* out) noexcept;
// Writes the units code units whose byte image is image to out.
void readImage(const Byte* image, std::size_t units, char16_t* out) noexcept;

// Writes the 2 * bytes.size() digits of bytes to out.
void writeDigits(std::span<const Byte> bytes, char16_t* out) noexcept;
void writeDigits(std::span<const Byte> bytes, char* out) noexcept;

// Reads the digits.size() / 2 pairs of digits (either case) into bytes at out and returns how many
// were read before the first pair that is not two hexadecimal digits: digits.size() / 2 when all are.
[[nodiscard]] std::size_t readDigits(std::u16string_view digits, Byte* out) noexcept;
[[nodiscard]] std::size_t readDigits(std::string_view digits, Byte* out) noexcept;

} // namespace zentrax::hextext
