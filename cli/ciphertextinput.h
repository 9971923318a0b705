// SPDX-License-Identifier: MIT
// Decrypt's standard input, read once as it comes in: the encoding its first bytes show, the codec's
// reader of ciphertext text fed each block, the ciphertext bytes that reader makes of the digits held
// until the input has been read whole, and the lines that say why it is refused. The rules themselves
// (white space, digits, counts, positions) are the codec's (ciphertext.h); this file only turns bytes
// into the units the codec takes and words its outcomes.
//
// The input's encoding, from its first bytes:
// - FF FE or FE FF: UTF-16, little- or big-endian, as the "Unicode" of Windows editors saves it; the
//   mark is U+FEFF, white space to the codec. An odd number of bytes is refused.
// - anything else: bytes, UTF-8 to the codec (a UTF-8 byte-order mark is U+FEFF, white space too).
// Positions in the refusals are bytes of standard input, counted from its first byte.
#pragma once

#include "cipher/bytearray.h"
#include "cli/runresult.h"
#include "cli/textencoding.h"
#include "codec/ciphertext.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zentrax::cli {

// White space decrypt takes besides the digits, in units of the input's encoding, at most: the input
// is refused once it holds more white space than this (with white space anywhere: than the digits read
// so far and this), or more units than the longest ciphertext text and this (with white space anywhere:
// twice the longest text and this). So an endless input ends, of digits or of white space.
inline constexpr std::size_t MaxSurroundingWhiteSpace = std::size_t{1} << 20;

// The ciphertext bytes of the input, half as many as its digits, held in blocks of memory of their own
// as the reader hands them over, so holding them never copies what was already held. They are the
// ciphertext, which the input shows as it is, so they are not wiped.
class HeldCiphertext final : public ciphertext::CiphertextSink
{
public:
    // Throws std::bad_alloc.
    void take(std::span<Byte> blocks) override;

    [[nodiscard]] std::size_t size() const noexcept { return m_size; }

    // Hands every byte to each, in order, in spans of whole blocks.
    void forEach(const std::function<void(std::span<const Byte> bytes)>& each) const;

private:
    static constexpr std::size_t Chunk = std::size_t{1} << 20;

    std::vector<std::unique_ptr<Byte[]>> m_chunks;
    std::size_t m_size = 0;
};

// Reads decrypt's input block by block as it arrives.
class CiphertextInput
{
public:
    explicit CiphertextInput(ciphertext::Spaces spaces) noexcept;

    // Reads the next block. False once what was read can no longer become ciphertext text, whatever
    // follows (a character the rules refuse), or passes the bound above: reading can stop there. Throws
    // std::bad_alloc.
    [[nodiscard]] bool add(std::string_view block);

    // Why the input is refused once add gave false, for a line on standard error.
    [[nodiscard]] std::string refusal() const;

    // Once the whole input was added: nullopt when it is ciphertext text, whose bytes ciphertext() then
    // holds; otherwise the refusal (an odd count of UTF-16 bytes, then the codec's verdict in its words),
    // or the invalid-password result for digits that frame no message (too many, or not whole blocks).
    [[nodiscard]] std::optional<RunResult> finish();

    // The digits read.
    [[nodiscard]] std::size_t digits() const noexcept;

    // The ciphertext bytes, held when no sink was given to streamTo.
    [[nodiscard]] const HeldCiphertext& ciphertext() const noexcept { return m_held; }

    // Hands the ciphertext bytes to sink as the reader makes them, instead of holding them. Before the
    // first block only; sink must outlive the input.
    void streamTo(ciphertext::CiphertextSink& sink) noexcept { m_destination.target = &sink; }

private:
    void decideEncoding();
    [[nodiscard]] bool isUtf16() const noexcept;
    [[nodiscard]] std::size_t unitBytes() const noexcept; // 2 for UTF-16 input, else 1
    [[nodiscard]] std::size_t bound() const noexcept;     // in bytes
    [[nodiscard]] std::size_t whiteSpaceBound() const noexcept;
    [[nodiscard]] std::string worded(const ciphertext::Outcome& outcome) const;

    // Where the readers hand the ciphertext bytes: the held bytes, or the sink of streamTo.
    struct Destination final : ciphertext::CiphertextSink
    {
        ciphertext::CiphertextSink* target;
        explicit Destination(ciphertext::CiphertextSink* first) noexcept : target(first) {}
        void take(std::span<Byte> blocks) override { target->take(blocks); }
    };

    ciphertext::Spaces m_spaces;
    HeldCiphertext m_held;
    Destination m_destination{&m_held};
    std::optional<ByteOrderMark> m_mark; // set once the first bytes show the encoding
    std::array<char, 3> m_start{};       // the first bytes, until then
    std::size_t m_startSize = 0;
    ciphertext::Reader<char> m_bytes;
    ciphertext::Reader<char16_t> m_units;
    std::optional<unsigned char> m_halfUnit; // UTF-16: a unit's first byte, its second in the next block
    std::size_t m_read = 0;                  // bytes read
    bool m_tooMuch = false;                  // past the bound
};

// The result of digits that were all read but framed no message, or were decrypted under a password
// that does not fit: status WrongPassword and the window's invalid-password line.
[[nodiscard]] RunResult invalidPassword();

} // namespace zentrax::cli
