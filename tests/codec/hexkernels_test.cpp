// SPDX-License-Identifier: MIT
// The digit loops under the codec: every set this processor runs against an independent reference, at
// every length around the vector width, and with every kind of non-digit at every place of a pair.
#include "codec/hexkernels.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace zentrax {
namespace {

using hexkernels::Kernels;

std::vector<Byte> randomBytes(std::size_t count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<Byte> bytes(count);
    for (Byte& b : bytes) {
        b = static_cast<Byte>(random());
    }
    return bytes;
}

// Two capital digits a byte, written the plain way.
template <typename Digit> std::basic_string<Digit> expectedDigits(const std::vector<Byte>& bytes)
{
    std::basic_string<Digit> digits;
    for (const Byte b : bytes) {
        for (const int nibble : {b >> 4, b & 0x0F}) {
            digits += static_cast<Digit>(nibble < 10 ? '0' + nibble : 'A' + nibble - 10);
        }
    }
    return digits;
}

// Lengths around every multiple of 32 up to 160, and one long run.
std::vector<std::size_t> lengths()
{
    std::vector<std::size_t> result{0, 1, 2, 15, 16, 17, 4099};
    for (std::size_t n = 31; n <= 161; n += 32) {
        result.insert(result.end(), {n, n + 1, n + 2});
    }
    return result;
}

class HexKernels : public ::testing::TestWithParam<Kernels>
{
};

TEST_P(HexKernels, writeCapitalDigitsHighNibbleFirst)
{
    const Kernels& k = GetParam();
    for (const std::size_t n : lengths()) {
        const std::vector<Byte> bytes = randomBytes(n, static_cast<std::uint32_t>(n));
        std::u16string wide(2 * n, u'?');
        k.toUtf16(bytes.data(), n, wide.data());
        EXPECT_EQ(wide, expectedDigits<char16_t>(bytes)) << n << " bytes";
        std::string ascii(2 * n, '?');
        k.toAscii(bytes.data(), n, ascii.data());
        EXPECT_EQ(ascii, expectedDigits<char>(bytes)) << n << " bytes";
    }
}

TEST_P(HexKernels, readDigitsOfEitherCaseBack)
{
    const Kernels& k = GetParam();
    for (const std::size_t n : lengths()) {
        const std::vector<Byte> bytes = randomBytes(n, static_cast<std::uint32_t>(n) + 3);
        std::u16string wide = expectedDigits<char16_t>(bytes);
        std::string ascii = expectedDigits<char>(bytes);
        for (std::size_t i = 0; i < wide.size(); i += 3) { // a mixture of cases
            if (wide[i] >= u'A') {
                wide[i] = static_cast<char16_t>(wide[i] + 0x20);
                ascii[i] = static_cast<char>(ascii[i] + 0x20);
            }
        }
        std::vector<Byte> read(n + 32, 0);
        EXPECT_EQ(k.fromUtf16(wide.data(), n, read.data()), n);
        EXPECT_EQ(std::vector<Byte>(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(n)), bytes) << n;
        std::fill(read.begin(), read.end(), 0);
        EXPECT_EQ(k.fromAscii(ascii.data(), n, read.data()), n);
        EXPECT_EQ(std::vector<Byte>(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(n)), bytes) << n;
    }
}

// Characters next to the digits' ranges, and code units whose low byte is a digit (a loop that keeps
// only the low byte of a UTF-16 unit would read them as one).
TEST_P(HexKernels, stopAtThePairHoldingAnyOtherCharacter)
{
    const Kernels& k = GetParam();
    const char16_t wideOnly[] = {u'\u0130', u'\u0141', u'\u3030', u'\uFF10', u'\uFF21', u'\u8061', u'\uFF46'};
    const char both[] = {'/', ':', '@', 'G', '`', 'g', ' ', '\0', '\n', '\x7F', '\x80', '\xB0', '\xC1', '\xE6', '\xFF'};
    const std::size_t pairs = 100;
    const std::u16string goodWide(2 * pairs, u'7');
    const std::string goodAscii(2 * pairs, 'c');
    std::vector<Byte> out(pairs + 32);
    for (std::size_t at = 0; at < 2 * pairs; ++at) {
        for (const char c : both) {
            std::string ascii = goodAscii;
            ascii[at] = c;
            EXPECT_EQ(k.fromAscii(ascii.data(), pairs, out.data()), at / 2) << "character " << int(c) << " at " << at;
            std::u16string wide = goodWide;
            wide[at] = static_cast<char16_t>(static_cast<unsigned char>(c));
            EXPECT_EQ(k.fromUtf16(wide.data(), pairs, out.data()), at / 2) << "unit " << int(c) << " at " << at;
        }
        for (const char16_t unit : wideOnly) {
            std::u16string wide = goodWide;
            wide[at] = unit;
            EXPECT_EQ(k.fromUtf16(wide.data(), pairs, out.data()), at / 2) << "unit " << int(unit) << " at " << at;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Offered, HexKernels, ::testing::ValuesIn(hexkernels::available()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HexKernels, theCodecUsesTheLastSetOffered)
{
    EXPECT_EQ(&hexkernels::chosen(), &hexkernels::available().back());
    EXPECT_STREQ(hexkernels::available().front().name, "portable");
    if (hexkernels::available().size() == 1) {
        GTEST_SKIP() << "no vector set is offered (no AVX2, or ZENTRAX_ENGINE=table), so only the portable loops "
                        "were tested";
    }
}

} // namespace
} // namespace zentrax
