// SPDX-License-Identifier: MIT
#include "codec/ciphertext.h"

#include "cipher/wipe.h"
#include "codec/hextext.h"
#include "codec/largepages.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>

namespace zentrax::ciphertext {

namespace {

using hextext::Piece;

// Neither white space nor a digit: what a unit that begins no character of the encoding stands for.
constexpr char32_t NotACharacter = 0xFFFFFFFF;

// The character that begins a text: its value and its length in units. Incomplete when the text ends
// inside a UTF-8 sequence that could still become a white-space character.
struct Character
{
    char32_t value;
    std::size_t length;
    bool complete = true;
};

// A UTF-16 code unit stands for itself: a surrogate is neither white space nor a digit.
Character characterAt(std::u16string_view units) noexcept
{
    return {units.front(), 1};
}

// UTF-8. Only sequences of two or three bytes can be white space, so a longer one, a stray or missing
// continuation byte and an overlong form are all NotACharacter at their first byte.
Character characterAt(std::string_view bytes) noexcept
{
    const auto lead = static_cast<unsigned char>(bytes.front());
    if (lead < 0x80) {
        return {lead, 1};
    }
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : (lead >= 0xE0 && lead <= 0xEF ? 3 : 0);
    if (length == 0) {
        return {NotACharacter, 1};
    }
    char32_t c = lead & (length == 2 ? 0x1FU : 0x0FU);
    for (std::size_t k = 1; k < length; ++k) {
        if (k == bytes.size()) {
            return {NotACharacter, 1, false};
        }
        const auto next = static_cast<unsigned char>(bytes[k]);
        if ((next & 0xC0) != 0x80) {
            return {NotACharacter, 1};
        }
        c = c << 6 | (next & 0x3FU);
    }
    if (length == 3 && c < 0x800) {
        return {NotACharacter, 1};
    }
    return {c, length};
}

char32_t unitValue(char16_t unit) noexcept
{
    return unit;
}

char32_t unitValue(char unit) noexcept
{
    return static_cast<unsigned char>(unit);
}

// Entry c = whether the ASCII character c is a digit: the test of the loops over runs of digits.
constexpr std::array<bool, 128> AsciiDigits = [] {
    std::array<bool, 128> digits{};
    for (char32_t c = 0; c < digits.size(); ++c) {
        digits[c] = isDigit(c);
    }
    return digits;
}();

// Where the run of digits that begins at from ends in units. The digit loops test whole pairs many at a
// time (the bytes they read are only ciphertext); the unit by unit test finds the end within a pair.
template <typename Unit> std::size_t digitRunEnd(std::basic_string_view<Unit> units, std::size_t from) noexcept
{
    std::array<Byte, 1024> scratch; // the bytes of the pairs, never used
    std::size_t end = from;
    while (units.size() - end >= 2) {
        const std::size_t pairs = std::min(scratch.size(), (units.size() - end) / 2);
        const std::size_t read = hextext::readDigits(units.substr(end, 2 * pairs), scratch.data());
        end += 2 * read;
        if (read < pairs) {
            break;
        }
    }
    while (end < units.size()) {
        const char32_t c = unitValue(units[end]);
        if (c >= AsciiDigits.size() || !AsciiDigits[c]) {
            break;
        }
        ++end;
    }
    return end;
}

// How many units of white space end text: 0 when its last character is not white space.
template <typename Unit> std::size_t whiteSpaceAtEnd(std::basic_string_view<Unit> text) noexcept
{
    const std::size_t longest = std::is_same_v<Unit, char> ? 3 : 1;
    for (std::size_t length = 1; length <= std::min(longest, text.size()); ++length) {
        const Character c = characterAt(text.substr(text.size() - length));
        if (c.length == length && isWhiteSpace(c.value)) {
            return length;
        }
    }
    return 0;
}

// text without the white space before its first and after its last other character.
template <typename Unit> std::basic_string_view<Unit> withoutOuterWhiteSpace(std::basic_string_view<Unit> text) noexcept
{
    while (!text.empty()) {
        const Character c = characterAt(text);
        if (!c.complete || !isWhiteSpace(c.value)) {
            break;
        }
        text.remove_prefix(c.length);
    }
    while (const std::size_t length = whiteSpaceAtEnd(text)) {
        text.remove_suffix(length);
    }
    return text;
}

// The pairs of a run of units that should all be digits, read in order into caller memory. The digit
// loops test each pair as they read it, so a run is only known to be all digits once it has been read.
template <typename Unit> class DigitRun
{
public:
    explicit DigitRun(std::basic_string_view<Unit> digits) noexcept : m_digits(digits) {}

    // Reads the next pairs pairs to out; false when one of them is not two digits.
    [[nodiscard]] bool read(std::size_t pairs, Byte* out) noexcept
    {
        const std::basic_string_view<Unit> piece = m_digits.substr(m_at, 2 * pairs);
        m_at += piece.size();
        return hextext::readDigits(piece, out) == pairs;
    }

    // Whether the units not read yet are all digits, the one that makes no pair in an odd count too.
    [[nodiscard]] bool restAreDigits() const noexcept { return digitRunEnd(m_digits, m_at) == m_digits.size(); }

private:
    std::basic_string_view<Unit> m_digits;
    std::size_t m_at = 0;
};

// The digits of a text already known to be ciphertext text with white space anywhere, gathered in order
// from between the white space.
template <typename Unit> class SpacedDigits
{
public:
    explicit SpacedDigits(std::basic_string_view<Unit> text) noexcept : m_text(text) {}

    [[nodiscard]] bool read(std::size_t pairs, Byte* out) noexcept
    {
        while (pairs > 0) {
            std::size_t gathered = 0;
            const std::size_t wanted = 2 * std::min(pairs, Piece);
            while (gathered < wanted && m_at < m_text.size()) {
                // The search stops at the piece's end: a run of digits may be the whole text.
                const std::size_t end = digitRunEnd(m_text.substr(0, m_at + wanted - gathered), m_at);
                std::copy(m_text.begin() + static_cast<std::ptrdiff_t>(m_at),
                          m_text.begin() + static_cast<std::ptrdiff_t>(end), m_gathered.begin() + gathered);
                gathered += end - m_at;
                m_at = end;
                if (gathered < wanted && m_at < m_text.size()) {
                    m_at += characterAt(m_text.substr(m_at)).length; // white space, known to be whole
                }
            }
            const std::size_t read =
                hextext::readDigits(std::basic_string_view<Unit>(m_gathered.data(), gathered), out);
            if (gathered != wanted || read != wanted / 2) {
                return false;
            }
            out += read;
            pairs -= read;
        }
        return true;
    }

    [[nodiscard]] static bool restAreDigits() noexcept { return true; }

private:
    std::basic_string_view<Unit> m_text;
    std::size_t m_at = 0;
    std::array<Unit, 2 * Piece> m_gathered{}; // digits hold no secret: they are the ciphertext
};

// Implementation notes. The message is the only large buffer: the digits are read a piece at a time into
// a stack buffer, decrypted there, and the message bytes copied to their place in text. The first
// block's length prefix sizes text before the rest is read. The outcome is the one that reading every
// character first would give: digits declares whether that is already known (the spaced digits were
// checked whole); otherwise a pair that does not read, found wherever it lies, is refused rather than the
// length or the prefix, and refused() names its character.
template <typename Digits, typename Refused>
Outcome decryptPairs(Digits& digits, std::size_t total, std::u16string_view password, std::u16string& text,
                     const Refused& refused)
{
    if (total % 32 != 0) {
        return digits.restAreDigits() ? Outcome{Reason::NotWholeBlocks} : refused();
    }
    AES aes;
    aes.prepareKey(hextext::byteImage(password).bytes());

    std::array<Byte, Piece> piece{};
    const ScopedWipe wipePiece(piece);
    if (!digits.read(32, piece.data())) {
        return refused();
    }
    aes.DecryptBlocks(std::span(piece).first(32));
    const std::size_t units = AES::declaredLength(piece, total) / 2; // an odd last byte is dropped
    if (units == 0) {
        return digits.restAreDigits() ? Outcome{Reason::InvalidPassword} : refused();
    }

    text = largepages::text(units);
    // Byte k of the framed message is byte k - 4 of the text's image.
    const std::size_t imageEnd = AES::MessageOffset + 2 * units;
    std::size_t done = 32;
    std::size_t copied = std::min(imageEnd, done);
    hextext::readImage(piece.data() + AES::MessageOffset, (copied - AES::MessageOffset) / 2, text.data());
    while (copied < imageEnd) {
        const std::size_t size = std::min(Piece, total - done);
        if (!digits.read(size, piece.data())) {
            return refused();
        }
        const std::span<Byte> blocks = std::span(piece).first(size);
        aes.DecryptBlocks(blocks);
        const std::size_t count = std::min(size, imageEnd - copied);
        hextext::readImage(blocks.data(), count / 2, text.data() + (copied - AES::MessageOffset) / 2);
        copied += count;
        done += size;
    }
    // Past the image lies only zero fill, read for its digits alone.
    return digits.restAreDigits() ? Outcome{Reason::Message} : refused();
}

template <typename Unit>
Outcome decryptText(std::basic_string_view<Unit> text, std::u16string_view password, Spaces spaces,
                    std::u16string& message)
{
    // Called once a pair did not read: it holds a refused character, which the reader of the whole text
    // finds and names.
    const auto refused = [&] { return check(text, spaces).value_or(Outcome{Reason::NotADigit, 0}); };
    if (spaces == Spaces::Anywhere) {
        // The digits' count, and whether they are all there is, are known only from reading them all.
        Reader<Unit> reader(spaces);
        (void)reader.add(text);
        if (const std::optional<Outcome> refusal = reader.finish()) {
            return *refusal;
        }
        SpacedDigits<Unit> digits(text);
        return decryptPairs(digits, reader.digits() / 2, password, message, refused);
    }
    const std::basic_string_view<Unit> run = spaces == Spaces::None ? text : withoutOuterWhiteSpace(text);
    DigitRun<Unit> digits(run);
    if (run.empty()) {
        return {Reason::Empty};
    }
    if (run.size() % 2 != 0) {
        return digits.restAreDigits() ? Outcome{Reason::OddCount} : refused();
    }
    if (run.size() > MaxDigits) {
        const auto at = static_cast<std::size_t>(run.data() - text.data()) + MaxDigits;
        return digits.restAreDigits() ? Outcome{Reason::TooLong, at} : refused();
    }
    return decryptPairs(digits, run.size() / 2, password, message, refused);
}

template <typename Unit>
Decrypted decryptAny(std::basic_string_view<Unit> text, std::u16string_view password, Spaces spaces) noexcept
{
    Decrypted result;
    if (password.empty()) {
        result.outcome = {Reason::NoPassword};
        return result;
    }
    try {
        result.outcome = decryptText(text, password, spaces, result.text);
    } catch (...) {
        result.outcome = {Reason::OutOfMemory}; // std::bad_alloc, the only failure left here
    }
    if (result.outcome.reason != Reason::Message) {
        wipeText(result.text);
        result.text = std::u16string();
    }
    return result;
}

} // namespace

template <typename Unit> bool Reader<Unit>::add(std::basic_string_view<Unit> units) noexcept
{
    const std::size_t base = m_read;
    m_read += units.size();
    std::size_t i = 0;
    if (m_pendingSize > 0 && !m_refused) {
        // The character begun in the last block is at most three units long, so it ends early in this one.
        std::array<Unit, 3> joined{};
        std::copy_n(m_pending.begin(), m_pendingSize, joined.begin());
        const std::size_t more = std::min(units.size(), joined.size() - m_pendingSize);
        std::copy_n(units.begin(), more, joined.begin() + m_pendingSize);
        const Character c = characterAt(std::basic_string_view<Unit>(joined.data(), m_pendingSize + more));
        if (!c.complete) {
            m_pending = joined;
            m_pendingSize += more;
            return refusal() == std::nullopt;
        }
        take(c.value, m_pendingAt);
        i = c.length > m_pendingSize ? c.length - m_pendingSize : 0;
        m_pendingSize = 0;
    }
    while (i < units.size() && !m_refused) {
        if (!m_spaceAfterDigits) {
            // The common case, a run of digits, without a character's full test.
            const std::size_t end = digitRunEnd(units, i);
            takeDigits(end - i, base + i);
            i = end;
            if (i == units.size()) {
                break;
            }
        }
        const Character c = characterAt(units.substr(i));
        if (!c.complete) {
            std::copy(units.begin() + static_cast<std::ptrdiff_t>(i), units.end(), m_pending.begin());
            m_pendingSize = units.size() - i;
            m_pendingAt = base + i;
            break;
        }
        take(c.value, base + i);
        i += c.length;
    }
    return refusal() == std::nullopt;
}

template <typename Unit> void Reader<Unit>::takeDigits(std::size_t count, std::size_t at) noexcept
{
    if (count == 0) {
        return;
    }
    if (m_spaceAfterDigits) {
        m_refused = Outcome{Reason::WhiteSpace, *m_spaceAfterDigits};
        return;
    }
    if (m_digits <= MaxDigits && count > MaxDigits - m_digits) {
        m_tooLongAt = at + (MaxDigits - m_digits);
    }
    // Saturated where a size has 32 bits: a stream may bring more digits than it counts, and stays refused.
    m_digits += std::min(count, SIZE_MAX - m_digits);
}

template <typename Unit> void Reader<Unit>::take(char32_t c, std::size_t at) noexcept
{
    if (isDigit(c)) {
        takeDigits(1, at);
    } else if (!isWhiteSpace(c)) {
        m_refused =
            Outcome{m_spaceAfterDigits ? Reason::WhiteSpace : Reason::NotADigit, m_spaceAfterDigits.value_or(at)};
    } else if (m_spaces == Spaces::None) {
        m_refused = Outcome{Reason::WhiteSpace, at};
    } else if (m_spaces == Spaces::Around && m_digits > 0 && !m_spaceAfterDigits) {
        m_spaceAfterDigits = at;
    }
}

template <typename Unit> std::optional<Outcome> Reader<Unit>::refusal() const noexcept
{
    if (m_refused) {
        return m_refused;
    }
    if (m_digits > MaxDigits) {
        return Outcome{Reason::TooLong, m_tooLongAt};
    }
    return std::nullopt;
}

template <typename Unit> std::optional<Outcome> Reader<Unit>::finish() const noexcept
{
    if (m_refused) {
        return m_refused;
    }
    if (m_pendingSize > 0) { // a character cut off by the end is none
        return Outcome{m_spaceAfterDigits ? Reason::WhiteSpace : Reason::NotADigit,
                       m_spaceAfterDigits.value_or(m_pendingAt)};
    }
    if (m_digits == 0) {
        return Outcome{Reason::Empty};
    }
    if (m_digits % 2 != 0) {
        return Outcome{Reason::OddCount};
    }
    if (m_digits > MaxDigits) {
        return Outcome{Reason::TooLong, m_tooLongAt};
    }
    if (m_digits / 2 % 32 != 0) {
        return Outcome{Reason::NotWholeBlocks};
    }
    return std::nullopt;
}

template class Reader<char16_t>;
template class Reader<char>;

std::optional<Outcome> check(std::u16string_view text, Spaces spaces) noexcept
{
    Reader<char16_t> reader(spaces);
    (void)reader.add(text);
    return reader.finish();
}

std::optional<Outcome> check(std::string_view text, Spaces spaces) noexcept
{
    Reader<char> reader(spaces);
    (void)reader.add(text);
    return reader.finish();
}

Decrypted decrypt(std::u16string_view text, std::u16string_view password, Spaces spaces) noexcept
{
    return decryptAny(text, password, spaces);
}

Decrypted decrypt(std::string_view text, std::u16string_view password, Spaces spaces) noexcept
{
    return decryptAny(text, password, spaces);
}

} // namespace zentrax::ciphertext
