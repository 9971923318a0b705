// SPDX-License-Identifier: MIT
// Ciphertext text as every front end holds it, and the one road from it to the message. The window and
// the browser edition hold UTF-16 code units, zentrax-cli the bytes it read (UTF-8): one rule for both
// unit types, with every position counted in the units given. The outcome is a value with its reason.
//
// The rules, the first that applies deciding:
// 1. White space is the characters of Unicode's White_Space property and U+FEFF, the byte-order mark:
//    U+0009 to U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F,
//    U+205F, U+3000 and U+FEFF. Bytes are read as UTF-8 for it, so a multi-byte white-space character,
//    and a UTF-8 byte-order mark, is white space as a whole.
// 2. The digits are 0 to 9, A to F and a to f. Every character that is neither a digit nor white space is
//    refused, and so is white space where the Spaces mode allows none. The first refused character in
//    reading order decides: NotADigit or WhiteSpace, at the position of its first unit. With
//    Spaces::Around, white space after a digit is taken only when nothing but white space follows it;
//    otherwise its first character is the one refused.
// 3. No digit at all: Empty. An odd number of digits: OddCount, since the last makes no byte.
// 4. More than MaxDigits digits: TooLong. Digits whose bytes are not a whole number of 32-byte blocks:
//    NotWholeBlocks.
// 5. The bytes, decrypted, declare no message of a whole code unit (a wrong password, a length prefix out
//    of range, a message of one byte): InvalidPassword. Otherwise Message: the message's code units, an
//    odd last byte dropped.
// decrypt tests the password before the text: an empty one is NoPassword. Rules 2 to 4 are decided by the
// characters alone, so a front end that reads in blocks learns a refusal (or TooLong) as soon as it is
// certain, through Reader. The window shows the invalid-password box exactly for the reasons of
// isInvalidPassword, and nothing for the others.
#pragma once

#include "cipher/aes.h"
#include "cipher/bytearray.h"
#include "cipher/wipe.h"
#include "codec/hextext.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zentrax::ciphertext {

// Where the rules take white space.
enum class Spaces
{
    None,     // nowhere: the digits alone, as the codec writes them
    Around,   // before the first and after the last digit: text as a user copies it, with a line break
    Anywhere, // also between and inside digit pairs: text wrapped and indented by a mail client
};

enum class Reason
{
    Message,         // decrypted: the message
    Empty,           // no digit: the text is empty or white space alone
    WhiteSpace,      // white space where the mode allows none, at position
    NotADigit,       // a character that is neither a hexadecimal digit nor white space, at position
    OddCount,        // an odd number of digits
    NoPassword,      // the password is empty
    TooLong,         // more digits than MaxDigits; position is the first digit beyond
    NotWholeBlocks,  // the digits make a number of bytes that is not a multiple of 32
    InvalidPassword, // the decrypted bytes declare no message
    OutOfMemory,     // memory ran out; nothing is known of the text
};

struct Outcome
{
    Reason reason = Reason::Message;
    std::size_t position = 0; // in units of the text given, for WhiteSpace, NotADigit and TooLong

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// The longest message the format frames, in bytes (2^31 - 36): the longest text's UTF-16LE image.
inline constexpr std::size_t MaxMessageBytes = AES::MaxMessageLength;

// The longest ciphertext text: two digits for each byte of the longest framed message.
inline constexpr std::size_t MaxDigits = 2 * AES::MaxFramedLength;

// Whether the window shows the invalid-password box for reason: the digits all read, but no message
// came of them.
[[nodiscard]] constexpr bool isInvalidPassword(Reason reason) noexcept
{
    return reason == Reason::TooLong || reason == Reason::NotWholeBlocks || reason == Reason::InvalidPassword;
}

// Whether c is white space (rule 1).
[[nodiscard]] constexpr bool isWhiteSpace(char32_t c) noexcept
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 ||
           c == 0xFEFF;
}

// Whether c is a hexadecimal digit of either case (rule 2).
[[nodiscard]] constexpr bool isDigit(char32_t c) noexcept
{
    return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'F') || (c >= U'a' && c <= U'f');
}

// Where a Reader hands the ciphertext, the bytes its digit pairs make: in order from the first byte, a
// whole number of 32-byte blocks at a time, only while the text read so far can still become ciphertext
// text, and the last blocks only once the whole text is (Reader::finish).
class CiphertextSink
{
public:
    // Takes the next blocks. The sink may overwrite them (decrypt them in place): the reader wipes its
    // buffer when it ends. May throw std::bad_alloc, which leaves the reader's add or finish.
    virtual void take(std::span<Byte> blocks) = 0;

protected:
    CiphertextSink() = default;
    ~CiphertextSink() = default;
    CiphertextSink(const CiphertextSink&) = default;
    CiphertextSink& operator=(const CiphertextSink&) = default;
};

// The one reader of ciphertext text: it decides rules 2 to 4, in their order, over a text given in pieces
// as it arrives, and turns the digit pairs into ciphertext bytes as it reads them. Unit is char16_t
// (UTF-16 code units) or char (bytes, UTF-8); a piece may end anywhere, inside a UTF-8 character, between
// the two units of a surrogate pair or the two digits of a pair. decrypt is this reader over the whole
// text; a front end that reads a stream feeds it the pieces itself.
template <typename Unit> class Reader
{
public:
    // Reads with white space where spaces allows it, handing the ciphertext to sink (none: the verdict
    // alone). sink must outlive the reader.
    explicit Reader(Spaces spaces, CiphertextSink* sink = nullptr) noexcept : m_spaces(spaces), m_sink(sink) {}
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Reads the next units of the text. False once what was read can no longer begin ciphertext text:
    // whatever follows, the text is refused, and refusal() says why. A caller may stop there; reading on
    // only looks for a refused character, which takes the place of TooLong, as in the whole text. Throws
    // what the sink throws; without a sink never.
    [[nodiscard]] bool add(std::basic_string_view<Unit> units);

    // What makes the text read so far refused whatever follows: WhiteSpace or NotADigit at its character,
    // else TooLong; nullopt while it can still become ciphertext text.
    [[nodiscard]] std::optional<Outcome> refusal() const noexcept;

    // The refusal of what was read as a whole text, by rules 2 to 4: the same as decrypt gives for it
    // with a password. nullopt when it is ciphertext text, and the sink then has every byte of it. May be
    // called again, with the same result. Throws what the sink throws.
    [[nodiscard]] std::optional<Outcome> finish();

    // The number of digits read so far.
    [[nodiscard]] std::size_t digits() const noexcept { return m_digits; }

    // The first unit of the character refused for NotADigit, for a message that names it; 0 otherwise.
    [[nodiscard]] Unit refusedUnit() const noexcept { return m_refusedUnit; }

private:
    void take(char32_t c, std::size_t at, Unit first) noexcept; // one whole character that begins at unit at
    void takeDigits(std::size_t count, std::size_t at) noexcept;
    std::size_t readRun(std::basic_string_view<Unit> units, std::size_t from, std::size_t base);
    void hand();
    [[nodiscard]] std::optional<Outcome> verdict() const noexcept;

    Spaces m_spaces;
    CiphertextSink* m_sink;
    std::optional<Outcome> m_refused; // the refused character, once there is one
    Unit m_refusedUnit = 0;
    std::size_t m_read = 0;      // units read
    std::size_t m_digits = 0;    // digits read
    std::size_t m_tooLongAt = 0; // where the digit beyond MaxDigits lies, once there is one
    // White space after the last digit, which Spaces::Around allows only when nothing else follows.
    std::optional<std::size_t> m_spaceAfterDigits;
    // The units of a UTF-8 character not yet complete at the end of the last piece, and where it begins.
    std::array<Unit, 3> m_pending{};
    std::size_t m_pendingSize = 0;
    std::size_t m_pendingAt = 0;
    // The bytes of the pairs read and not yet handed to the sink, and the value of a digit whose pair
    // has not come yet (after white space, or at the end of a piece).
    std::array<Byte, hextext::Piece> m_bytes{};
    std::size_t m_filled = 0;
    std::optional<Byte> m_highDigit;
};

extern template class Reader<char16_t>;
extern template class Reader<char>;

// The refusal of text by the characters' rules (2 to 4), nullopt when it is ciphertext text: what
// Reader gives for it read in one piece.
[[nodiscard]] std::optional<Outcome> check(std::u16string_view text, Spaces spaces) noexcept;
[[nodiscard]] std::optional<Outcome> check(std::string_view text, Spaces spaces) noexcept;

// A sink that decrypts the ciphertext as it comes, under password (its UTF-16LE image is the key): the
// message's code units go to units, a piece at a time, or with no units callback into a text this holds.
// Blocks past the message are not decrypted. Every buffer that held message bytes is wiped.
class Decryption final : public CiphertextSink
{
public:
    // Takes the next code units of the message; false when it wants no more, and nothing more is
    // decrypted.
    using Units = std::function<bool(std::u16string_view units)>;

    // most: the most ciphertext bytes that can come, which bounds the message the first block may
    // declare; when most is the ciphertext's length, finish(most) may be asked as soon as the first block
    // was taken. units may throw; what it throws leaves take. Throws std::bad_alloc.
    Decryption(std::u16string_view password, std::size_t most, Units units = {});
    ~Decryption();
    Decryption(const Decryption&) = delete;
    Decryption& operator=(const Decryption&) = delete;

    // Decrypts blocks in place. Throws std::bad_alloc.
    void take(std::span<Byte> blocks) override;

    // Once the whole ciphertext, total bytes, has come: Message when its first block declared a message
    // of a whole code unit that it holds, else InvalidPassword (the held text is then wiped and emptied).
    [[nodiscard]] Reason finish(std::size_t total) noexcept;

    // The message held, moved out, with nothing of it left here: without a units callback, after finish
    // gave Message.
    [[nodiscard]] std::u16string takeText() noexcept;

private:
    AES m_aes;
    Units m_units;
    std::size_t m_most;
    std::size_t m_done = 0;     // ciphertext bytes taken
    std::size_t m_declared = 0; // the message length the first block declares; 0 while unknown, or out of range
    bool m_stopped = false;     // units wanted no more
    std::u16string m_text;      // the message, without a units callback
};

// The outcome of decrypt and, with it, the message, held as a secret: wiped on every road out, and
// handed out as a view, or whole by takeText with nothing of it left here. It cannot be copied.
struct Decrypted
{
    Outcome outcome;
    Secret<std::u16string> message; // when outcome.reason is Message; empty otherwise

    // The message's code units, valid while the object holds them.
    [[nodiscard]] std::u16string_view text() const noexcept { return {message.view().data(), message.size()}; }

    // The message, moved out, for a front end that must hand on a plain string.
    [[nodiscard]] std::u16string takeText() noexcept { return message.release(); }
};

// Reads text as ciphertext text and decrypts it under password (its UTF-16LE image is the key): the
// message, or the reason there is none. Only the message is held whole besides text: the digits are
// read and decrypted a piece at a time. Every buffer that held message bytes is wiped. Never throws.
[[nodiscard]] Decrypted decrypt(std::u16string_view text, std::u16string_view password, Spaces spaces) noexcept;
[[nodiscard]] Decrypted decrypt(std::string_view text, std::u16string_view password, Spaces spaces) noexcept;

} // namespace zentrax::ciphertext
