// Conversions between texts, their UTF-16LE byte images and hexadecimal digit text, as the codec
// uses them. Plain functions, so other front ends can frame their input the same way.
#pragma once

#include "bytearray.h"

#include <string>
#include <string_view>

namespace zentrax::hextext {

// The raw UTF-16LE encoding of text, low byte first, two bytes a code unit. Throws std::bad_alloc.
[[nodiscard]] ByteArray byteImage(std::u16string_view text);

// The text whose byte image is bytes. An odd last byte completes no code unit and is dropped;
// an unset array gives the empty text. Throws std::bad_alloc.
[[nodiscard]] std::u16string fromByteImage(const ByteArray& bytes);

// Two capital hexadecimal digits a byte, high four bits first. Throws std::bad_alloc.
[[nodiscard]] std::u16string toHex(const ByteArray& bytes);

// The bytes written as hexadecimal digit pairs (either case). Unset when the length is odd or a pair
// is not two hexadecimal digits. An empty text gives bounds without any byte. Throws std::bad_alloc.
[[nodiscard]] ByteArray fromHex(std::u16string_view digits);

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

} // namespace zentrax::hextext
