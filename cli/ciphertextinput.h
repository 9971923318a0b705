// SPDX-License-Identifier: MIT
// Decrypt's standard input: the encoding its first bytes show, the codec's rules of ciphertext text
// applied to it as it comes in, and the lines that say why it is refused. The rules themselves (white
// space, digits, counts, positions) are the codec's (ciphertext.h); this file only reads bytes into the
// units the codec takes and words its outcomes.
//
// The input's encoding, from its first bytes:
// - FF FE or FE FF: UTF-16, little- or big-endian, as the "Unicode" of Windows editors saves it; the
//   mark is U+FEFF, white space to the codec. An odd number of bytes is refused.
// - anything else: bytes, UTF-8 to the codec (a UTF-8 byte-order mark is U+FEFF, white space too).
// Positions in the refusals are bytes of standard input, counted from its first byte.
#pragma once

#include "cli/textencoding.h"
#include "codec/ciphertext.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zentrax::cli {

// White space decrypt takes besides the digits, in units of the input's encoding, at most: the input
// is refused once it holds more white space than this (with white space anywhere: than the digits read
// so far and this), or more units than the longest ciphertext text and this (with white space anywhere:
// twice the longest text and this). So an endless input ends, of digits or of white space.
inline constexpr std::size_t MaxSurroundingWhiteSpace = std::size_t{1} << 20;

// Reads decrypt's input block by block as it arrives.
class CiphertextInput
{
public:
    explicit CiphertextInput(ciphertext::Spaces spaces) noexcept;

    // Reads the next block. False once what was read can no longer become ciphertext text, whatever
    // follows (a character the rules refuse), or passes the bound above: reading can stop there.
    [[nodiscard]] bool add(QByteArrayView block) noexcept;

    // Why the input is refused once add gave false, for a line on standard error; input is everything
    // read, that block included.
    [[nodiscard]] QString refusal(QByteArrayView input) const;

private:
    [[nodiscard]] std::size_t unitBytes() const noexcept; // 2 for UTF-16 input, else 1
    [[nodiscard]] std::size_t digits() const noexcept;    // read so far
    [[nodiscard]] std::size_t bound() const noexcept;     // in bytes
    [[nodiscard]] std::size_t whiteSpaceBound() const noexcept;

    ciphertext::Spaces m_spaces;
    std::optional<ByteOrderMark> m_mark; // set once the first bytes show the encoding
    std::array<char, 3> m_start{};       // the first bytes, until then
    std::size_t m_startSize = 0;
    ciphertext::Reader<char> m_bytes;
    ciphertext::Reader<char16_t> m_units;
    std::optional<unsigned char> m_halfUnit; // UTF-16: a unit's first byte, its second in the next block
    std::size_t m_read = 0;                  // bytes read
    bool m_tooMuch = false;                  // past the bound
};

// The ciphertext text input holds, as the codec takes it: its bytes, or its UTF-16 code units after a
// UTF-16 mark (the mark included, so positions count from the input's start).
struct CiphertextUnits
{
    ByteOrderMark mark;
    std::u16string utf16; // the code units, for UTF-16 input; the bytes stay in the input otherwise
    QString refusal;      // set when input cannot be read as its mark says (an odd count of UTF-16 bytes)
};

// Throws std::bad_alloc.
[[nodiscard]] CiphertextUnits ciphertextUnits(QByteArrayView input);

// The line that says why the codec refused text, the bytes or the UTF-16 units of standard input, with
// the reason and position given: Empty, WhiteSpace, NotADigit or OddCount (the reasons a front end words
// itself; the others are the invalid-password line or no refusal at all).
[[nodiscard]] QString refusalOf(const ciphertext::Outcome& outcome, std::string_view text, ciphertext::Spaces spaces);
[[nodiscard]] QString refusalOf(const ciphertext::Outcome& outcome, std::u16string_view text,
                                ciphertext::Spaces spaces);

} // namespace zentrax::cli
