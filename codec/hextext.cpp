// SPDX-License-Identifier: MIT
#include "hextext.h"

#include "hexkernels.h"

#include <bit>
#include <cstdint>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace zentrax::hextext {

ByteArray byteImage(std::u16string_view text)
{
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

// On a little-endian processor a text's code units already lie in memory as its byte image.
void writeImage(std::u16string_view text, Byte* out) noexcept
{
    if constexpr (std::endian::native == std::endian::little) {
        if (!text.empty()) {
            std::memcpy(out, text.data(), 2 * text.size());
        }
    } else {
        for (const char16_t unit : text) {
            *out++ = static_cast<Byte>(unit);
            *out++ = static_cast<Byte>(unit >> 8);
        }
    }
}

void readImage(const Byte* image, std::size_t units, char16_t* out) noexcept
{
    if constexpr (std::endian::native == std::endian::little) {
        if (units > 0) {
            std::memcpy(out, image, 2 * units);
        }
    } else {
        for (std::size_t i = 0; i < units; ++i, image += 2) {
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
    return hexkernels::chosen().fromUtf16(digits.data(), digits.size() / 2, out);
}

std::size_t readDigits(std::string_view digits, Byte* out) noexcept
{
    return hexkernels::chosen().fromAscii(digits.data(), digits.size() / 2, out);
}

void adviseLargePages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t size) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t LargePage = std::uintptr_t{2} << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + LargePage - 1) & ~(LargePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(LargePage - 1);
    if (end > begin) {
        // Advice only: when the system refuses, the pages are simply small.
        (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
#endif
}

} // namespace zentrax::hextext
