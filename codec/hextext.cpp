#include "hextext.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace zentrax::hextext {

namespace {

// Entry c = the value of the hexadecimal digit c (either case), or NotADigit.
constexpr std::uint8_t NotADigit = 0xFF;
constexpr std::array<std::uint8_t, 128> DigitValues = [] {
    std::array<std::uint8_t, 128> values{};
    values.fill(NotADigit);
    for (int i = 0; i < 10; ++i) {
        values[static_cast<std::size_t>('0' + i)] = static_cast<std::uint8_t>(i);
    }
    for (int i = 0; i < 6; ++i) {
        values[static_cast<std::size_t>('A' + i)] = static_cast<std::uint8_t>(10 + i);
        values[static_cast<std::size_t>('a' + i)] = static_cast<std::uint8_t>(10 + i);
    }
    return values;
}();

// Entry b = the two capital digits of byte b, high digit first, as they lie in memory.
constexpr std::array<std::array<char16_t, 2>, 256> DigitPairs = [] {
    constexpr std::u16string_view capitals = u"0123456789ABCDEF";
    std::array<std::array<char16_t, 2>, 256> pairs{};
    for (std::size_t b = 0; b < pairs.size(); ++b) {
        pairs[b] = {capitals[b >> 4], capitals[b & 0x0F]};
    }
    return pairs;
}();

std::uint8_t digitValue(char16_t c) noexcept
{
    return c < DigitValues.size() ? DigitValues[c] : NotADigit;
}

} // namespace

ByteArray byteImage(std::u16string_view text)
{
    ByteArray bytes = ByteArray::zeroed(2 * text.size());
    Byte* out = bytes.data();
    for (const char16_t unit : text) {
        *out++ = static_cast<Byte>(unit);
        *out++ = static_cast<Byte>(unit >> 8);
    }
    return bytes;
}

std::u16string fromByteImage(const ByteArray& bytes)
{
    const std::size_t units = bytes.size() / 2;
    std::u16string text(units, u'\0');
    const Byte* in = bytes.data();
    for (std::size_t i = 0; i < units; ++i, in += 2) {
        text[i] = static_cast<char16_t>(in[0] | in[1] << 8);
    }
    return text;
}

std::u16string toHex(const ByteArray& bytes)
{
    std::u16string digits(2 * bytes.size(), u'0');
    char16_t* out = digits.data();
    for (const Byte b : bytes.bytes()) {
        std::memcpy(out, DigitPairs[b].data(), sizeof(DigitPairs[b]));
        out += 2;
    }
    return digits;
}

ByteArray fromHex(std::u16string_view digits)
{
    if (digits.size() % 2 != 0) {
        return {};
    }
    ByteArray bytes = ByteArray::zeroed(digits.size() / 2);
    Byte* out = bytes.data();
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const std::uint8_t high = digitValue(digits[i]);
        const std::uint8_t low = digitValue(digits[i + 1]);
        if (high == NotADigit || low == NotADigit) {
            return {};
        }
        *out++ = static_cast<Byte>(high << 4 | low);
    }
    return bytes;
}

} // namespace zentrax::hextext
