// SPDX-License-Identifier: MIT
#include "codec/hextext.h"

#include "codec/hexkernels.h"

#include <cstring>

namespace zentrax::hextext {

ByteArray byteImage(std::u16string_view text)
{
    // The buffer can start uninitialised because writeImage fills all 2 * text.size() bytes of it.
    ByteArray bytes = ByteArray::uninitialised(2 * text.size());
    writeImage(text, bytes.data());
    return bytes;
}

std::u16string toHex(const ByteArray& bytes)
{
    std::u16string digits(2 * bytes.size(), u'0');
    writeDigits(bytes.bytes(), digits.data());
    return digits;
}

ImageView::ImageView(std::u16string_view text)
{
    // On a little-endian processor nothing is allocated and m_copy stays empty; otherwise m_bytes
    // points into m_copy, which must be filled first.
    if constexpr (UnitsAreImage) {
        m_bytes = {reinterpret_cast<const Byte*>(text.data()), 2 * text.size()};
    } else {
        m_copy = byteImage(text);
        m_bytes = m_copy.bytes();
    }
}

void writeImage(std::u16string_view text, Byte* out) noexcept
{
    if constexpr (UnitsAreImage) {
        // An empty view may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!text.empty()) {
            std::memcpy(out, text.data(), 2 * text.size());
        }
    } else {
        // The cast keeps the low eight bits, so the unit 0x20AC is written as AC, then 20.
        for (const char16_t unit : text) {
            *out++ = static_cast<Byte>(unit);
            *out++ = static_cast<Byte>(unit >> 8);
        }
    }
}

void readImage(const Byte* image, std::size_t units, char16_t* out) noexcept
{
    if constexpr (UnitsAreImage) {
        if (units > 0) {
            std::memcpy(out, image, 2 * units);
        }
    } else {
        for (std::size_t i = 0; i < units; ++i, image += 2) {
            // The inverse of writeImage: the bytes AC 20 give 0xAC | 0x2000 = 0x20AC.
            out[i] = static_cast<char16_t>(image[0] | image[1] << 8);
        }
    }
}

void writeDigits(std::span<const Byte> bytes, char16_t* out) noexcept
{
    hexkernels::chosen().toUtf16(bytes.data(), bytes.size(), out);
}

void writeDigits(std::span<const Byte> bytes, char* out) noexcept
{
    hexkernels::chosen().toAscii(bytes.data(), bytes.size(), out);
}

std::size_t readDigits(std::u16string_view digits, Byte* out) noexcept
{
    // The division drops an odd last digit without reporting it: five digits are read as two
    // pairs. When the result is short, bytes of out beyond that count may have been overwritten
    // too.
    return hexkernels::chosen().fromUtf16(digits.data(), digits.size() / 2, out);
}

std::size_t readDigits(std::string_view digits, Byte* out) noexcept
{
    return hexkernels::chosen().fromAscii(digits.data(), digits.size() / 2, out);
}

} // namespace zentrax::hextext
