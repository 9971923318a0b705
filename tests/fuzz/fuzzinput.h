// SPDX-License-Identifier: MIT
// Turns one fuzzer input into the arguments of a call. Leading bytes choose lengths and modes, the
// bytes after them become a byte array or a text, so every input, however short, maps to a call.
#pragma once

#include "cipher/bytearray.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

namespace zentrax::fuzz {

class FuzzInput
{
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) noexcept : m_rest(data, size) {}

    // The next byte, or 0 once the input is used up.
    [[nodiscard]] std::uint8_t takeByte() noexcept
    {
        if (m_rest.empty()) {
            return 0;
        }
        const std::uint8_t b = m_rest.front();
        m_rest = m_rest.subspan(1);
        return b;
    }

    // The next count bytes, or as many as are left; always an array with bounds.
    [[nodiscard]] ByteArray takeBytes(std::size_t count = All) { return ByteArray::copyOf(take(count)); }

    // The next units code units, or as many as are left. A wide text reads each unit from two bytes,
    // low byte first, so it reaches every code unit including surrogates; a narrow one reads a unit
    // from each byte, which keeps the ASCII digits and letters that hexadecimal text is made of
    // within easy reach of mutation.
    [[nodiscard]] std::u16string takeText(bool wide, std::size_t units = All)
    {
        const std::size_t width = wide ? 2 : 1;
        const std::span<const std::uint8_t> bytes = take(units == All ? All : units * width);
        std::u16string text(bytes.size() / width, u'\0');
        for (std::size_t i = 0; i < text.size(); ++i) {
            text[i] = wide ? static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8) : bytes[i];
        }
        return text;
    }

    static constexpr std::size_t All = std::numeric_limits<std::size_t>::max();

private:
    std::span<const std::uint8_t> take(std::size_t count) noexcept
    {
        const std::span<const std::uint8_t> taken = m_rest.first(std::min(count, m_rest.size()));
        m_rest = m_rest.subspan(taken.size());
        return taken;
    }

    std::span<const std::uint8_t> m_rest;
};

// A password and a text for the codec harnesses, taken in this order: a mode byte (bit 0: the
// password is wide, bit 1: the text is wide), the password's length in code units, the password,
// then the rest as the text.
struct PasswordAndText
{
    std::u16string password;
    std::u16string text;
};

[[nodiscard]] inline PasswordAndText takePasswordAndText(FuzzInput& input)
{
    const std::uint8_t mode = input.takeByte();
    const std::size_t passwordUnits = input.takeByte();
    PasswordAndText taken;
    taken.password = input.takeText((mode & 1) != 0, passwordUnits);
    taken.text = input.takeText((mode & 2) != 0);
    return taken;
}

} // namespace zentrax::fuzz
