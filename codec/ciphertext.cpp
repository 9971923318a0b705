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

// The value of a digit unit, which the caller knows to be one.
Byte digitValue(char32_t c) noexcept
{
    return static_cast<Byte>(c <= U'9' ? c - U'0' : (c | 0x20) - U'a' + 10);
}

// Implementation notes. The message is the only large buffer: the digits are read a piece at a time into
// the reader's buffer, decrypted there by the sink, and the message's code units copied to their place.
// The first block's length prefix sizes the text before the rest is read, bounded by the most bytes the
// text can hold, and is checked against the ciphertext's real length at the end. The outcome is the
// reader's verdict first and the decryption's only when there is none.
template <typename Unit>
Outcome decryptText(std::basic_string_view<Unit> text, std::u16string_view password, Spaces spaces,
                    Secret<std::u16string>& message)
{
    Decryption decryption(password, std::min(text.size() / 2, AES::MaxFramedLength));
    Reader<Unit> reader(spaces, &decryption);
    (void)reader.add(text);
    if (const std::optional<Outcome> refusal = reader.finish()) {
        return *refusal;
    }
    const Reason reason = decryption.finish(reader.digits() / 2);
    if (reason == Reason::Message) {
        message = Secret<std::u16string>(decryption.takeText()); // set only here: the message is whole
    }
    return {reason};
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
        result.outcome = decryptText(text, password, spaces, result.message);
    } catch (...) {
        result.outcome = {Reason::OutOfMemory}; // std::bad_alloc, the only failure left here
    }
    return result;
}

} // namespace

template <typename Unit> Reader<Unit>::~Reader()
{
    secureWipe(m_bytes.data(), m_bytes.size()); // a sink may have decrypted them in place
}

template <typename Unit> bool Reader<Unit>::add(std::basic_string_view<Unit> units)
{
    const std::size_t base = m_read;
    m_read += units.size();
    std::size_t i = 0;
    if (m_pendingSize > 0 && !m_refused) {
        // The character begun in the last piece is at most three units long, so it ends early in this one.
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
        take(c.value, m_pendingAt, joined.front());
        i = c.length > m_pendingSize ? c.length - m_pendingSize : 0;
        m_pendingSize = 0;
    }
    while (i < units.size() && !m_refused) {
        if (!m_spaceAfterDigits) {
            // The common case, a run of digits, read pairs at a time without a character's full test.
            i = readRun(units, i, base);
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
        take(c.value, base + i, units[i]);
        i += c.length;
    }
    return refusal() == std::nullopt;
}

// Reads the run of digits that begins at from into bytes, a pair completed by the digit left from an
// earlier run first, and gives where the run ends. The digit loops test and convert whole pairs many at a
// time; a digit left alone at the end waits for the next.
template <typename Unit>
std::size_t Reader<Unit>::readRun(std::basic_string_view<Unit> units, std::size_t from, std::size_t base)
{
    const auto isDigitAt = [&units](std::size_t at) {
        const char32_t c = unitValue(units[at]);
        return c < AsciiDigits.size() && AsciiDigits[c];
    };
    std::size_t end = from;
    if (m_highDigit) {
        if (end == units.size() || !isDigitAt(end)) {
            return end;
        }
        m_bytes[m_filled++] = static_cast<Byte>(*m_highDigit << 4 | digitValue(unitValue(units[end])));
        m_highDigit.reset();
        takeDigits(1, base + end);
        ++end;
        if (m_filled == m_bytes.size()) {
            hand();
        }
    }
    while (units.size() - end >= 2) {
        const std::size_t pairs = std::min(m_bytes.size() - m_filled, (units.size() - end) / 2);
        const std::size_t read = hextext::readDigits(units.substr(end, 2 * pairs), m_bytes.data() + m_filled);
        m_filled += read;
        takeDigits(2 * read, base + end);
        end += 2 * read;
        if (m_filled == m_bytes.size()) {
            hand();
        }
        if (read < pairs) {
            break;
        }
    }
    if (end < units.size() && isDigitAt(end)) {
        m_highDigit = digitValue(unitValue(units[end]));
        takeDigits(1, base + end);
        ++end;
    }
    return end;
}

// Hands the bytes read to the sink while the text can still become ciphertext text, and empties them.
template <typename Unit> void Reader<Unit>::hand()
{
    if (m_sink != nullptr && m_filled > 0 && refusal() == std::nullopt) {
        m_sink->take(std::span(m_bytes).first(m_filled));
    }
    m_filled = 0;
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

template <typename Unit> void Reader<Unit>::take(char32_t c, std::size_t at, Unit first) noexcept
{
    if (isDigit(c)) {
        takeDigits(1, at); // only after white space that Spaces::Around allows at the end alone: refused
    } else if (!isWhiteSpace(c)) {
        m_refused =
            Outcome{m_spaceAfterDigits ? Reason::WhiteSpace : Reason::NotADigit, m_spaceAfterDigits.value_or(at)};
        m_refusedUnit = m_spaceAfterDigits ? Unit{} : first;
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

template <typename Unit> std::optional<Outcome> Reader<Unit>::verdict() const noexcept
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

template <typename Unit> std::optional<Outcome> Reader<Unit>::finish()
{
    std::optional<Outcome> outcome = verdict();
    if (!outcome) {
        hand(); // the last blocks: the digits make whole blocks, so the bytes not handed yet do too
    } else if (outcome->reason == Reason::NotADigit && m_pendingSize > 0 && !m_refused) {
        m_refusedUnit = m_pending.front();
    }
    return outcome;
}

template class Reader<char16_t>;
template class Reader<char>;

Decryption::Decryption(std::u16string_view password, std::size_t most, Units units)
    : m_units(std::move(units)), m_most(most)
{
    m_aes.prepareKey(hextext::byteImage(password).bytes());
}

namespace {

// Every unit of a text's buffer, its length and the room beyond it: a short text moved out leaves its
// units in the source's own buffer, behind a length of zero.
void wipeBuffer(std::u16string& text) noexcept
{
    secureWipe(text.data(), text.capacity() * sizeof(char16_t));
}

} // namespace

Decryption::~Decryption()
{
    wipeBuffer(m_text);
}

void Decryption::take(std::span<Byte> blocks)
{
    const std::size_t at = m_done;
    m_done += blocks.size();
    if ((at > 0 && m_declared == 0) || m_stopped) {
        return; // the first block declared no message, or the message is not wanted any more
    }
    // Byte k of the framed message is byte k - 4 of the message's image; past the image lies zero fill.
    const std::size_t imageEnd = AES::MessageOffset + m_declared / 2 * 2;
    if (at > 0 && at >= imageEnd) {
        return;
    }
    const std::size_t size = at == 0 ? blocks.size() : std::min(blocks.size(), (imageEnd - at + 31) / 32 * 32);
    const std::span<Byte> needed = blocks.first(size);
    m_aes.DecryptBlocks(needed);
    std::size_t from = 0; // in needed
    if (at == 0) {
        // The bound is a ciphertext length itself: whole blocks, and at least the one being read.
        m_declared = AES::declaredLength(needed.first(32), std::max(m_most / 32 * 32, std::size_t{32}));
        if (m_declared / 2 == 0) {
            m_declared = 0;
            return;
        }
        if (!m_units) {
            m_text = largepages::text(m_declared / 2);
        }
        from = AES::MessageOffset;
    }
    const std::size_t end = std::min(needed.size(), AES::MessageOffset + m_declared / 2 * 2 - at);
    const std::size_t first = (at + from - AES::MessageOffset) / 2; // the first code unit here
    const std::size_t count = (end - from) / 2;
    if (!m_units) {
        hextext::readImage(needed.data() + from, count, m_text.data() + first);
        return;
    }
    std::array<char16_t, hextext::Piece / 2> units;
    const ScopedWipe wipeUnits(units);
    for (std::size_t done = 0; done < count;) {
        const std::size_t size = std::min(units.size(), count - done);
        hextext::readImage(needed.data() + from + 2 * done, size, units.data());
        if (!m_units(std::u16string_view(units.data(), size))) {
            m_stopped = true;
            return;
        }
        done += size;
    }
}

Reason Decryption::finish(std::size_t total) noexcept
{
    if (m_declared == 0 || !AES::isCiphertextLength(total) || m_declared > total - AES::MessageOffset) {
        wipeBuffer(m_text);
        m_text = std::u16string();
        return Reason::InvalidPassword;
    }
    return Reason::Message;
}

std::u16string Decryption::takeText() noexcept
{
    std::u16string taken = std::move(m_text);
    wipeBuffer(m_text);
    return taken;
}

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
