// SPDX-License-Identifier: MIT
// Load: ten thousand random texts under random passwords, with every kind of code unit, and one text
// of 64 MiB, all through the codec round trip.
#include "codec/modaes.h"
#include "tests/support/mock/recordingmessagebox.h"
#include "tests/support/randomtext.h"
#include "tests/support/sanitizers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zentrax {
namespace {

using testing::RandomText;
using testing::RecordingMessageBox;

TEST(CodecStress, tenThousandRandomTextsComeBackExactly)
{
    constexpr std::uint32_t seed = 8;
    RandomText randomText(seed);
    int failures = 0;
    for (int i = 0; i < 10000 && failures < 5; ++i) {
        // Mostly short texts around the block boundaries; one in sixteen up to 2000 units.
        const std::size_t length = 1 + randomText.pick(randomText.pick(16) == 0 ? 2000 : 64);
        const std::u16string text = randomText.mixed(length);
        std::u16string password = randomText.mixed(1 + randomText.pick(40));

        const std::u16string ciphertext = modAES::EncryptToHex(text, password);
        RecordingMessageBox rightBox;
        const std::u16string decrypted =
            modAES::DecryptFromHex(ciphertext, password, rightBox, ciphertext::Spaces::None);
        password[0] ^= 1; // another key: the text must not come back
        RecordingMessageBox wrongBox;
        const std::u16string wrong = modAES::DecryptFromHex(ciphertext, password, wrongBox, ciphertext::Spaces::None);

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

TEST(CodecStress, a64MiBTextComesBackExactly)
{
#ifdef ZENTRAX_ADDRESS_SANITIZER
    GTEST_SKIP() << "about ten seconds under AddressSanitizer; the random texts run the same code";
#endif
    const std::u16string text = RandomText(64).anyUnits(32 * 1024 * 1024); // 64 MiB as a byte image
    const std::u16string ciphertext = modAES::EncryptToHex(text, u"large");
    ASSERT_EQ(ciphertext.size(), 2 * (2 * text.size() + 32)); // the prefix and 28 bytes of zero fill
    RecordingMessageBox box;
    EXPECT_TRUE(modAES::DecryptFromHex(ciphertext, u"large", box, ciphertext::Spaces::None) == text);
    EXPECT_EQ(box.shown, 0);
}

} // namespace
} // namespace zentrax
