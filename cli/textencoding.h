// SPDX-License-Identifier: MIT
// The encodings zentrax-cli reads and writes: strict UTF-8 with the place of the first bad byte (a
// decoder and an encoder of its own), UTF-16 of either byte order after a byte-order mark, the raw UTF-16LE byte image,
// and the line-break form the window's text box holds.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zentrax::cli {

struct DecodedText
{
    std::u16string text;                // the UTF-16 text; meaningful only when badByte is unset
    std::optional<std::size_t> badByte; // set when the bytes are not in their encoding: the first bad one
};

// Decodes bytes as strict UTF-8, without dropping or replacing anything (a leading U+FEFF stays a
// character). On invalid input badByte is the offset of the first byte that does not belong to a
// well-formed sequence: bytes before it are valid UTF-8, the sequence that starts there is not
// (overlong, a surrogate, above U+10FFFF, a stray or missing continuation byte, cut off by the end).
// Throws std::bad_alloc.
[[nodiscard]] DecodedText decodeUtf8(std::string_view bytes);

// The length of the well-formed UTF-8 sequence that starts at bytes[at], 1 to 4; 0 when none does there.
[[nodiscard]] std::size_t utf8SequenceLength(std::string_view bytes, std::size_t at) noexcept;

// bytes as a message shows them: each well-formed UTF-8 sequence as it is, each byte that begins none as
// U+FFFD. Throws std::bad_alloc.
[[nodiscard]] std::string shownAsUtf8(std::string_view bytes);

// decodeUtf8 for a large input: the same result, and bytes is empty afterwards. Its memory is wiped and
// handed back to the system a piece at a time as the text grows, so the input and its text are not
// both held whole. Throws std::bad_alloc.
[[nodiscard]] DecodedText decodeUtf8Releasing(std::string& bytes);

// The encodings a text file may show by its first bytes, as the editors of Windows write them.
enum class FileEncoding
{
    Utf8,    // no byte-order mark, or EF BB BF
    Utf16le, // FF FE
    Utf16be, // FE FF
};

struct ByteOrderMark
{
    FileEncoding encoding = FileEncoding::Utf8;
    std::size_t size = 0; // the mark's bytes at the start, 0 when there is none
};

// The byte-order mark that start begins with, or none (UTF-8, size 0).
[[nodiscard]] ByteOrderMark byteOrderMark(std::string_view start) noexcept;

// Whether more bytes after start could still make it begin with a byte-order mark: start is shorter
// than a mark and the beginning of one.
[[nodiscard]] bool mayBecomeByteOrderMark(std::string_view start) noexcept;

// Whether unit is the first half of a surrogate pair.
[[nodiscard]] constexpr bool isHighSurrogate(char16_t unit) noexcept
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// Whether unit is the second half of a surrogate pair.
[[nodiscard]] constexpr bool isLowSurrogate(char16_t unit) noexcept
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The UTF-16 code unit of the two bytes first and second, in the byte order given (Utf16le or Utf16be).
[[nodiscard]] constexpr char16_t utf16Unit(unsigned char first, unsigned char second, FileEncoding byteOrder) noexcept
{
    return static_cast<char16_t>(byteOrder == FileEncoding::Utf16be ? first << 8 | second : second << 8 | first);
}

// Decodes bytes as UTF-16 of the byte order given (Utf16le or Utf16be), strictly: badByte is the offset
// of the first unit that is a surrogate without its partner, or of the odd last byte.
// Throws std::bad_alloc.
[[nodiscard]] DecodedText decodeUtf16(std::string_view bytes, FileEncoding byteOrder);

// The index of the first code unit that is a surrogate without its partner, nullopt when none is.
[[nodiscard]] std::optional<std::size_t> firstUnpairedSurrogate(std::u16string_view text) noexcept;

// The UTF-8 form of text (one encoder of its own, the decoder's inverse); nullopt when it holds an
// unpaired surrogate, which UTF-8 cannot carry. Throws std::bad_alloc.
[[nodiscard]] std::optional<std::string> encodeUtf8(std::u16string_view text);

// The text whose raw UTF-16LE byte image is bytes; bytes.size() must be even. Throws std::bad_alloc.
[[nodiscard]] std::u16string fromUtf16le(std::string_view bytes);

// text with each line feed that does not follow a carriage return turned into CR LF; nullopt when it has
// no such line feed, so is its own form.
[[nodiscard]] std::optional<std::u16string> withCrLf(std::u16string_view text);

// Turns each CR LF of a text given a code unit at a time into LF: the inverse of withCrLf for a text with
// no CR LF of its own. A carriage return waits for the next unit, which shows whether it begins a CR LF.
class CrLfToLf
{
public:
    // Appends unit to text, with the carriage return that waited before it unless unit is a line feed;
    // a carriage return itself waits. At most two units are appended. Throws std::bad_alloc.
    void put(char16_t unit, std::u16string& text)
    {
        if (m_carriageReturn && unit != u'\n') {
            text += u'\r';
        }
        m_carriageReturn = unit == u'\r';
        if (!m_carriageReturn) {
            text += unit;
        }
    }

    // After the last unit: appends the carriage return that waited, if one did. Throws std::bad_alloc.
    void finish(std::u16string& text)
    {
        if (m_carriageReturn) {
            m_carriageReturn = false;
            text += u'\r';
        }
    }

private:
    bool m_carriageReturn = false;
};

} // namespace zentrax::cli
