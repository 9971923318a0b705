// SPDX-License-Identifier: MIT
// Conversions between texts, their UTF-16LE byte images and hexadecimal digit text, as the codec
// uses them. Plain functions, so other front ends can frame their input the same way.
#pragma once

#include "bytearray.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zentrax::hextext {

// The raw UTF-16LE encoding of text, low byte first, two bytes a code unit. Throws std::bad_alloc.
[[nodiscard]] ByteArray byteImage(std::u16string_view text);

// Two capital hexadecimal digits a byte, high four bits first. Throws std::bad_alloc.
[[nodiscard]] std::u16string toHex(const ByteArray& bytes);

// Whether c is ASCII white space: blank, tab, line feed, vertical tab, form feed, carriage return.
[[nodiscard]] constexpr bool isWhiteSpace(char16_t c) noexcept
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// text without the white space (isWhiteSpace) before its first and after its last other character, as
// ciphertext text arrives when copied from a terminal or a file: with a line break. Empty when text
// holds nothing else. White space between other characters stays.
[[nodiscard]] constexpr std::u16string_view withoutSurroundingWhiteSpace(std::u16string_view text) noexcept
{
    while (!text.empty() && isWhiteSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isWhiteSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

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

// Asks the system to back the memory of a large buffer, which is about to be written for the first
// time, with large pages: on Linux (transparent huge pages in madvise mode) a first touch of 4 KiB
// pages costs about as much as writing them several times. Only whole 2 MiB pages inside the range are
// affected. Changes nothing a program can observe but speed and a little resident memory.
void adviseLargePages(void* data, std::size_t size) noexcept;

} // namespace zentrax::hextext
