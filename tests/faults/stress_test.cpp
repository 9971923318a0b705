// Load: ten thousand random texts under random passwords, with every kind of code unit, and one text
// of 64 MiB, all through the codec round trip.
#include "modaes.h"
#include "sanitizers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>

namespace zentrax {
namespace {

class CountingBox : public modAES::MessageBox
{
public:
    void information(std::u16string_view, std::u16string_view) noexcept override { ++shown; }
    int shown = 0;
};

// Code units drawn a quarter each from printable ASCII, the whole range, the surrogates (half of them
// as a proper high-low pair) and a few units that are easy to mishandle.
class RandomText
{
public:
    explicit RandomText(std::uint32_t seed) : m_random(seed) {}

    std::u16string operator()(std::size_t length)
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

    // A number from 0 to bound - 1.
    std::uint32_t pick(std::size_t bound)
    {
        return std::uniform_int_distribution<std::uint32_t>(0, static_cast<std::uint32_t>(bound - 1))(m_random);
    }

private:
    std::mt19937 m_random;
};

TEST(CodecStress, TenThousandRandomTextsComeBackExactly)
{
    constexpr std::uint32_t seed = 8;
    RandomText randomText(seed);
    int failures = 0;
    for (int i = 0; i < 10000 && failures < 5; ++i) {
        // Mostly short texts around the block boundaries; one in sixteen up to 2000 units.
        const std::size_t length = 1 + randomText.pick(randomText.pick(16) == 0 ? 2000 : 64);
        const std::u16string text = randomText(length);
        std::u16string password = randomText(1 + randomText.pick(40));

        const std::u16string ciphertext = modAES::EncryptToHex(text, password);
        CountingBox rightBox;
        const std::u16string decrypted = modAES::DecryptFromHex(ciphertext, password, rightBox);
        password[0] ^= 1; // another key: the text must not come back
        CountingBox wrongBox;
        const std::u16string wrong = modAES::DecryptFromHex(ciphertext, password, wrongBox);

        const bool ok = ciphertext.size() == 2 * ((2 * length + 4 + 31) / 32 * 32) && decrypted == text &&
                        rightBox.shown == 0 && wrong != text && wrongBox.shown == (wrong.empty() ? 1 : 0);
        if (!ok) {
            ++failures;
            ADD_FAILURE() << "seed " << seed << ", text " << i << " of " << length << " units: ciphertext of "
                          << ciphertext.size() << " digits, " << (decrypted == text ? "came back" : "lost") << " with "
                          << rightBox.shown << " boxes; wrong password gave " << wrong.size() << " units with "
                          << wrongBox.shown << " boxes";
        }
    }
}

TEST(CodecStress, A64MiBTextComesBackExactly)
{
#ifdef ZENTRAX_ADDRESS_SANITIZER
    GTEST_SKIP() << "about ten seconds under AddressSanitizer; the random texts run the same code";
#endif
    std::u16string text(32 * 1024 * 1024, u'\0'); // 64 MiB as a byte image
    std::uint32_t state = 64;
    for (char16_t& unit : text) {
        state = state * 1664525 + 1013904223;
        unit = static_cast<char16_t>(state >> 16);
    }
    const std::u16string ciphertext = modAES::EncryptToHex(text, u"large");
    ASSERT_EQ(ciphertext.size(), 2 * (2 * text.size() + 32)); // the prefix and 28 bytes of zero fill
    CountingBox box;
    EXPECT_TRUE(modAES::DecryptFromHex(ciphertext, u"large", box) == text);
    EXPECT_EQ(box.shown, 0);
}

} // namespace
} // namespace zentrax
