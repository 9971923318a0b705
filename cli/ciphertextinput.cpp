// SPDX-License-Identifier: MIT
#include "cli/ciphertextinput.h"

#include "codec/modaes.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace zentrax::cli {

namespace {

using ciphertext::Reason;
using ciphertext::Spaces;

// unit in capital hexadecimal digits, at least width of them.
std::string hexOf(unsigned unit, int width)
{
    std::string digits;
    for (; unit != 0 || width > 0; unit >>= 4, --width) {
        digits.insert(digits.begin(), "0123456789ABCDEF"[unit & 0xF]);
    }
    return digits;
}

// A character named so a reader can find it: 'x' when printable ASCII; otherwise the byte 0x.. of UTF-8
// input where it begins, or U+.... of a UTF-16 code unit.
std::string describe(char unit)
{
    const auto value = static_cast<unsigned char>(unit);
    if (value > 0x20 && value < 0x7F) {
        return std::string{'\'', unit, '\''};
    }
    return "0x" + hexOf(value, 2);
}

std::string describe(char16_t unit)
{
    if (unit > 0x20 && unit < 0x7F) {
        return std::string{'\'', static_cast<char>(unit), '\''};
    }
    return "U+" + hexOf(unit, 4);
}

// Whether reading may stop at outcome: a character that is refused whatever follows. Too many digits
// is not such a point: the text is read on to its end or the bound, and then decrypts to the
// invalid-password line, as any text whose digits do not frame a message.
bool stopsReading(const std::optional<ciphertext::Outcome>& outcome) noexcept
{
    return outcome && outcome->reason != Reason::TooLong;
}

} // namespace

void HeldCiphertext::take(std::span<Byte> blocks)
{
    while (!blocks.empty()) {
        const std::size_t used = m_size % Chunk;
        if (used == 0) {
            m_chunks.push_back(std::unique_ptr<Byte[]>(new Byte[Chunk])); // written before it is read
        }
        const std::size_t count = std::min(Chunk - used, blocks.size());
        std::memcpy(m_chunks.back().get() + used, blocks.data(), count);
        m_size += count;
        blocks = blocks.subspan(count);
    }
}

void HeldCiphertext::forEach(const std::function<void(std::span<const Byte> bytes)>& each) const
{
    for (std::size_t k = 0; k < m_chunks.size(); ++k) {
        each({m_chunks[k].get(), std::min(Chunk, m_size - k * Chunk)});
    }
}

CiphertextInput::CiphertextInput(Spaces spaces) noexcept
    : m_spaces(spaces), m_bytes(spaces, &m_destination), m_units(spaces, &m_destination)
{
}

bool CiphertextInput::isUtf16() const noexcept
{
    return m_mark && m_mark->encoding != FileEncoding::Utf8;
}

std::size_t CiphertextInput::unitBytes() const noexcept
{
    return isUtf16() ? 2 : 1;
}

std::size_t CiphertextInput::digits() const noexcept
{
    return isUtf16() ? m_units.digits() : m_bytes.digits();
}

std::size_t CiphertextInput::bound() const noexcept
{
    const std::size_t digitUnits = (m_spaces == Spaces::Anywhere ? 2 : 1) * ciphertext::MaxDigits;
    return unitBytes() * (digitUnits + MaxSurroundingWhiteSpace);
}

std::size_t CiphertextInput::whiteSpaceBound() const noexcept
{
    return unitBytes() * ((m_spaces == Spaces::Anywhere ? digits() : 0) + MaxSurroundingWhiteSpace);
}

// The first bytes show the encoding: the reader of that encoding takes them.
void CiphertextInput::decideEncoding()
{
    m_mark = byteOrderMark({m_start.data(), m_startSize});
    if (m_mark->encoding == FileEncoding::Utf8) {
        (void)m_bytes.add({m_start.data(), m_startSize});
    } else {
        // The mark's two bytes are the unit U+FEFF; a third byte begins the next unit.
        (void)m_units.add(u"\uFEFF");
        if (m_startSize == 3) {
            m_halfUnit = static_cast<unsigned char>(m_start[2]);
        }
    }
}

bool CiphertextInput::add(std::string_view block)
{
    m_read += block.size();
    std::string_view rest = block;
    if (!m_mark) {
        // At most three bytes wait here, until they show whether the input is UTF-16.
        const std::size_t taken = std::min(rest.size(), m_start.size() - m_startSize);
        std::copy_n(rest.data(), taken, m_start.data() + m_startSize);
        m_startSize += taken;
        rest.remove_prefix(taken);
        if (mayBecomeByteOrderMark({m_start.data(), m_startSize})) {
            return true;
        }
        decideEncoding();
    }
    if (!isUtf16()) {
        (void)m_bytes.add(rest);
        if (stopsReading(m_bytes.refusal())) {
            return false;
        }
    } else {
        // Each unit is made once, here, from its two bytes, and read by the codec in the same pass.
        std::array<char16_t, 4096> units{};
        std::size_t count = 0;
        for (const char c : rest) {
            if (!m_halfUnit) {
                m_halfUnit = static_cast<unsigned char>(c);
                continue;
            }
            units[count++] = utf16Unit(*m_halfUnit, static_cast<unsigned char>(c), m_mark->encoding);
            m_halfUnit.reset();
            if (count == units.size()) {
                (void)m_units.add({units.data(), count});
                count = 0;
            }
        }
        (void)m_units.add({units.data(), count});
        if (stopsReading(m_units.refusal())) {
            return false;
        }
    }
    // Every byte that is not a digit is white space by now, or the reader would have refused it.
    m_tooMuch = m_read > bound() || m_read - unitBytes() * digits() > whiteSpaceBound();
    return !m_tooMuch;
}

std::string CiphertextInput::refusal() const
{
    const std::optional<ciphertext::Outcome> refused = isUtf16() ? m_units.refusal() : m_bytes.refusal();
    if (!stopsReading(refused) && m_read > bound()) {
        return "standard input is longer than " + std::to_string(bound()) +
               " bytes, more than the longest ciphertext text (" + std::to_string(ciphertext::MaxDigits) +
               " digits) with white space around it";
    }
    if (!stopsReading(refused)) {
        return "standard input holds more than " + std::to_string(whiteSpaceBound()) +
               " bytes of white space besides the digits, more than decrypt takes; is it ciphertext text?";
    }
    return worded(*refused);
}

std::optional<RunResult> CiphertextInput::finish()
{
    if (!m_mark) {
        decideEncoding(); // an input shorter than a byte-order mark could be
    }
    if (isUtf16() && m_halfUnit) {
        return refuse("standard input has an odd number of bytes (" + std::to_string(m_read) +
                      ") after its UTF-16 byte-order mark, so its last code unit is cut short");
    }
    const std::optional<ciphertext::Outcome> verdict = isUtf16() ? m_units.finish() : m_bytes.finish();
    if (!verdict) {
        return std::nullopt;
    }
    if (ciphertext::isInvalidPassword(verdict->reason)) {
        return invalidPassword();
    }
    return refuse(worded(*verdict));
}

// The line for a refusal by the characters' rules: Empty, WhiteSpace, NotADigit or OddCount.
std::string CiphertextInput::worded(const ciphertext::Outcome& outcome) const
{
    const std::size_t byte = outcome.position * unitBytes();
    switch (outcome.reason) {
    case Reason::Empty:
        return "standard input holds no ciphertext text; pipe or redirect the digits encrypt wrote";
    case Reason::WhiteSpace:
        return "white space inside the ciphertext text at byte " + std::to_string(byte) +
               "; it must be one unbroken run of hexadecimal digits (--ignore-space takes digits broken across "
               "lines)";
    case Reason::NotADigit:
        return "byte " + std::to_string(byte) + " of standard input (" +
               (isUtf16() ? describe(m_units.refusedUnit()) : describe(m_bytes.refusedUnit())) +
               ") is not a hexadecimal digit; the ciphertext text holds 0-9 and A-F only";
    case Reason::OddCount:
        return "the ciphertext text has an odd number of digits (" + std::to_string(digits()) +
               "), so its last one makes no byte; was it cut short?";
    default:
        // Not a refusal of the text's characters: the caller words it (or shows the invalid-password line).
        return "the ciphertext text cannot be decrypted";
    }
}

RunResult invalidPassword()
{
    // The prompt is ASCII.
    const std::u16string_view prompt = modAES::InvalidPasswordPrompt;
    return {WrongPassword, std::string(prompt.begin(), prompt.end()) + "\n"};
}

} // namespace zentrax::cli
