// SPDX-License-Identifier: MIT
#include "tests/support/randomtext.h"

#include <array>

namespace zentrax::testing {

// Builds UTF-16 test texts from one seeded generator that the methods share and advance, so a text
// depends on the calls made before it as well as on the seed.
std::u16string RandomText::mixed(std::size_t length)
{
    static constexpr std::array<char16_t, 12> awkward = {0x0000, 0x0009, 0x000A, 0x000D, 0x0080, 0x00A0,
                                                         0x2028, 0xFEFF, 0xFFFE, 0xFFFF, 0xD800, 0xDFFF};
    std::u16string text;
    while (text.size() < length) {
        switch (pick(4)) {
        case 0:
            text += static_cast<char16_t>(0x20 + pick(0x5F));
            break;
        case 1:
            text += static_cast<char16_t>(pick(0x10000));
            break;
        case 2:
            // A pair needs two free places: at size 4 of 5, 4 + 1 < 5 is false and a single
            // surrogate fills the last one, so the length is never exceeded.
            if (pick(2) == 0 && text.size() + 1 < length) {
                text += static_cast<char16_t>(0xD800 + pick(0x400));
                text += static_cast<char16_t>(0xDC00 + pick(0x400));
            } else {
                text += static_cast<char16_t>(0xD800 + pick(0x800));
            }
            break;
        default:
            text += awkward[pick(awkward.size())];
            break;
        }
    }
    return text;
}

std::u16string RandomText::anyUnits(std::size_t length)
{
    std::u16string text(length, u'\0');
    for (char16_t& unit : text) {
        unit = static_cast<char16_t>(m_random() >> 16); // the generator's 32 bits; the top half
    }
    return text;
}

std::uint32_t RandomText::pick(std::size_t bound)
{
    // The distribution includes its upper end, hence bound - 1: pick(4) gives 0 to 3.
    return std::uniform_int_distribution<std::uint32_t>(0, static_cast<std::uint32_t>(bound - 1))(m_random);
}

} // namespace zentrax::testing
