// SPDX-License-Identifier: MIT
// The hexadecimal text codec: known ciphertext texts on every engine path, and the table of outcomes
// with the box.
#include "cipher/aes.h"
#include "cipher/runtimeerror.h"
#include "codec/hextext.h"
#include "codec/modaes.h"
#include "tests/support/codecvectors.h"
#include "tests/support/enginepaths.h"
#include "tests/support/mock/recordingmessagebox.h"
#include "tests/support/randomtext.h"
#include "tests/support/testdata.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace zentrax {
namespace {

using modAES::DecryptFromHex;
using modAES::EncryptToHex;
using testing::CodecVector;
using testing::codecVectors;
using testing::RecordingMessageBox;
using testing::u16;

// Ciphertext text for a message of raw bytes, which the codec itself never makes when they are odd in number.
std::u16string ciphertextOfBytes(std::initializer_list<Byte> message, std::u16string_view password)
{
    AES aes;
    const ByteArray bytes = ByteArray::copyOf(std::span<const Byte>(message.begin(), message.size()));
    return hextext::toHex(aes.EncryptData(bytes, hextext::byteImage(password)));
}

class CodecKnownAnswer : public ::testing::TestWithParam<std::tuple<CodecVector, engine::Path>>
{
};

TEST_P(CodecKnownAnswer, writesTheKnownCiphertextTextAndReadsItBack)
{
    const auto& [v, path] = GetParam();
    ZENTRAX_SKIP_UNLESS_OFFERED(path);
    const testing::ActivePath active(path);
    EXPECT_EQ(EncryptToHex(v.text, v.password), u16(v.ciphertext)) << v.note;
    RecordingMessageBox box;
    EXPECT_EQ(DecryptFromHex(u16(v.ciphertext), v.password, box, ciphertext::Spaces::None), v.text) << v.note;
    EXPECT_EQ(box.shown, 0);
}

INSTANTIATE_TEST_SUITE_P(Vectors, CodecKnownAnswer,
                         ::testing::Combine(::testing::ValuesIn(codecVectors()), ::testing::ValuesIn(engine::AllPaths)),
                         [](const auto& info) {
                             return "row" + std::to_string(info.index / engine::AllPaths.size()) + "_" +
                                    std::string(engine::pathName(std::get<1>(info.param)));
                         });

TEST(Codec, ciphertextTextGrowsByWholeBlocks)
{
    struct Row
    {
        std::size_t characters;
        std::size_t digits;
    };
    for (const Row row : {Row{1, 64}, Row{5, 64}, Row{14, 64}, Row{15, 128}, Row{30, 128}, Row{31, 192}}) {
        const std::u16string ciphertext = EncryptToHex(std::u16string(row.characters, u'x'), u"pw");
        EXPECT_EQ(ciphertext.size(), row.digits) << row.characters << " characters";
        EXPECT_EQ(ciphertext.find_first_not_of(u"0123456789ABCDEF"), std::u16string::npos);
    }
}

TEST(Codec, encryptingTwiceNestsAndDecryptingTwiceUnwinds)
{
    const std::u16string once = EncryptToHex(u" ", u"pw");
    const std::u16string twice = EncryptToHex(once, u"pw");
    EXPECT_EQ(once.size(), 64U);
    EXPECT_EQ(twice.size(), 320U);
    RecordingMessageBox box;
    EXPECT_EQ(DecryptFromHex(DecryptFromHex(twice, u"pw", box, ciphertext::Spaces::None), u"pw", box,
                             ciphertext::Spaces::None),
              u" ");
    EXPECT_EQ(box.shown, 0);
}

TEST(Codec, passwordsAgreeingInTheirFirst16CharactersAreOneKey)
{
    const std::u16string text = u"same key";
    EXPECT_EQ(EncryptToHex(text, u"0123456789abcdefTAIL"), EncryptToHex(text, u"0123456789abcdefOTHER"));
    EXPECT_EQ(EncryptToHex(text, u"short"), EncryptToHex(text, std::u16string(u"short") + std::u16string(11, u'\0')));
    EXPECT_NE(EncryptToHex(text, u"0123456789abcdeX"), EncryptToHex(text, u"0123456789abcdef"));
}

TEST(Codec, encryptGivesNothingForAnEmptyTextOrPassword)
{
    EXPECT_EQ(EncryptToHex(u"", u"pw"), u"");
    EXPECT_EQ(EncryptToHex(u"text", u""), u"");
}

// Every outcome of reading ciphertext text, with whether the invalid-password box shows.
TEST(Codec, decryptOutcomes)
{
    const std::u16string good = EncryptToHex(u"Hello, world", u"secret");
    std::u16string lower = good;
    for (char16_t& c : lower) {
        if (c >= u'A' && c <= u'F') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    auto withCharAt = [&](std::size_t at, char16_t c) {
        std::u16string s = good;
        s[at] = c;
        return s;
    };
    struct Row
    {
        const char* reason;
        std::u16string text;
        std::u16string password;
        std::u16string expected;
        bool box;
    };
    const Row rows[] = {
        {"right password", good, u"secret", u"Hello, world", false},
        {"digits in lower case", lower, u"secret", u"Hello, world", false},
        {"empty text", u"", u"secret", u"", false},
        {"empty password", good, u"", u"", false},
        {"odd length: one digit removed", good.substr(1), u"secret", u"", false},
        {"a single character", u"A", u"secret", u"", false},
        {"a letter beyond F at the start", withCharAt(0, u'G'), u"secret", u"", false},
        {"a letter beyond F in the middle", withCharAt(33, u'z'), u"secret", u"", false},
        {"a letter beyond F at the end", withCharAt(63, u'g'), u"secret", u"", false},
        {"a digit followed by a blank", withCharAt(11, u' '), u"secret", u"", false},
        {"a blank before a digit", withCharAt(10, u' '), u"secret", u"", false},
        {"a line break", withCharAt(20, u'\n'), u"secret", u"", false},
        {"a full-width digit", withCharAt(20, u'\xFF11'), u"secret", u"", false},
        {"a hexadecimal prefix", u"&H" + good.substr(2), u"secret", u"", false},
        {"62 good digits: 31 bytes", good.substr(0, 62), u"secret", u"", true},
        {"2 good digits", u"0A", u"secret", u"", true},
        {"66 good digits: 33 bytes", good + u"00", u"secret", u"", true},
        {"wrong password", good, u"Secret", u"", true},
        {"one byte changed in the first block", withCharAt(0, good[0] == u'0' ? u'1' : u'0'), u"secret", u"", true},
        {"all zero bytes under the wrong key", std::u16string(64, u'0'), u"secret", u"", true},
        {"a one-byte message: no whole code unit", ciphertextOfBytes({0x61}, u"secret"), u"secret", u"", true},
        {"a three-byte message: its last byte dropped", ciphertextOfBytes({0x61, 0x00, 0x62}, u"secret"), u"secret",
         u"a", false},
    };
    for (const Row& row : rows) {
        RecordingMessageBox box;
        EXPECT_EQ(DecryptFromHex(row.text, row.password, box, ciphertext::Spaces::None), row.expected) << row.reason;
        EXPECT_EQ(box.shown, row.box ? 1 : 0) << row.reason;
        if (row.box) {
            EXPECT_EQ(box.prompt, u"[AES] Invalid password.");
            EXPECT_EQ(box.title, u"Error");
        }
    }
}

// A text's byte image is its code units low byte first, whichever way the processor orders them; the
// view of it copies nothing where the units already lie that way.
TEST(Codec, aTextsImageIsItsCodeUnitsLowByteFirst)
{
    const std::u16string text = u"A\u00E9\U0001F511";
    const std::vector<Byte> expected{0x41, 0x00, 0xE9, 0x00, 0x3D, 0xD8, 0x11, 0xDD};
    const hextext::ImageView view(text);
    EXPECT_EQ(std::vector<Byte>(view.bytes().begin(), view.bytes().end()), expected);
    const ByteArray image = hextext::byteImage(text);
    EXPECT_EQ(std::vector<Byte>(image.bytes().begin(), image.bytes().end()), expected);
    std::u16string back(text.size(), u'?');
    hextext::readImage(expected.data(), text.size(), back.data());
    EXPECT_EQ(back, text);
    if constexpr (hextext::UnitsAreImage) {
        EXPECT_EQ(view.bytes().data(), reinterpret_cast<const Byte*>(text.data()));
    }
}

TEST(Codec, roundTripsEveryKindOfCodeUnit)
{
    std::u16string text;
    for (char32_t c = 0; c < 0x10000; c += 97) {
        text += static_cast<char16_t>(c);
    }
    text += u"\r\n\t\u00A0\u2028\u2029";
    text += static_cast<char16_t>(0xD800); // a lone surrogate is still a code unit
    const std::u16string password = u"p\u00E4\U0001F511";
    const std::u16string ciphertext = EncryptToHex(text, password);
    RecordingMessageBox box;
    EXPECT_EQ(DecryptFromHex(ciphertext, password, box, ciphertext::Spaces::None), text);
    EXPECT_EQ(box.shown, 0);
}

// Texts long enough to go through the codec in several pieces of 4096 ciphertext bytes, with the end of
// the text at every place around a piece's end: the same digits as the engine's whole-message call
// written out plainly, and the same text back.
TEST(Codec, longTextsGiveTheDigitsOfTheWholeMessageAndComeBack)
{
    testing::RandomText random(16);
    for (const std::size_t length : {std::size_t{2030}, std::size_t{2032}, std::size_t{2033}, std::size_t{2046},
                                     std::size_t{2047}, std::size_t{2048}, std::size_t{4094}, std::size_t{20000}}) {
        const std::u16string text = random.mixed(length);
        AES aes;
        const std::u16string expected =
            hextext::toHex(aes.EncryptData(hextext::byteImage(text), hextext::byteImage(u"pw")));
        const std::u16string ciphertext = EncryptToHex(text, u"pw");
        EXPECT_EQ(ciphertext, expected) << length << " characters";
        const hextext::ImageView image(text);
        std::string ascii(modAES::HexLength(image.bytes().size()), '?');
        modAES::EncryptImageToHex(image.bytes(), u"pw", ascii);
        EXPECT_EQ(u16(ascii), expected) << length << " characters, written into a buffer as ASCII";
        RecordingMessageBox box;
        EXPECT_EQ(DecryptFromHex(ciphertext, u"pw", box, ciphertext::Spaces::None), text) << length << " characters";
        EXPECT_EQ(box.shown, 0);
    }
}

// Digits written into a front end's own buffer: the count HexLength gives, two a framed byte, and nothing
// past it; a buffer one short, or an image that cannot be framed, is refused with nothing written.
TEST(Codec, digitsWrittenIntoABufferFillTheirCountOrNothing)
{
    EXPECT_EQ(modAES::HexLength(1), 64u);
    EXPECT_EQ(modAES::HexLength(28), 64u);
    EXPECT_EQ(modAES::HexLength(29), 128u);
    EXPECT_EQ(modAES::HexLength(2'147'483'612), 4'294'967'232u) << "the longest message";
    EXPECT_EQ(modAES::HexLength(2'147'483'613), 0u) << "too long to frame";
    EXPECT_EQ(modAES::HexLength(0), 0u);

    const hextext::ImageView image(u"Hello");
    std::string room(65, '?');
    modAES::EncryptImageToHex(image.bytes(), u"pw", room);
    EXPECT_EQ(u16(room.substr(0, 64)), EncryptToHex(u"Hello", u"pw"));
    EXPECT_EQ(room[64], '?');
    std::string tooShort(63, '?');
    EXPECT_THROW(modAES::EncryptImageToHex(image.bytes(), u"pw", tooShort), RuntimeError);
    EXPECT_EQ(tooShort, std::string(63, '?'));
    std::string none;
    EXPECT_THROW(modAES::EncryptImageToHex({}, u"pw", none), RuntimeError);
}

// A character that is not a digit anywhere, also far behind a length or a prefix that already fails,
// means the empty text without the box: the box is for digits that all read.
TEST(Codec, aNonDigitAnywhereInALongTextWinsOverTheBox)
{
    const std::u16string text = testing::RandomText(7).mixed(10000);
    const std::u16string good = EncryptToHex(text, u"pw");
    ASSERT_EQ(good.size(), 2U * 20032U);
    for (const std::size_t at : {std::size_t{0}, std::size_t{63}, std::size_t{64}, std::size_t{8191}, std::size_t{8192},
                                 std::size_t{8193}, good.size() - 1}) {
        std::u16string damaged = good;
        damaged[at] = u'x';
        std::u16string cutShort = damaged.substr(0, damaged.size() - 64 + 2); // not whole blocks
        if (at >= cutShort.size()) {
            cutShort.back() = u'x';
        }
        struct Row
        {
            const char* what;
            std::u16string text;
            std::u16string password;
        };
        for (const Row& row : {Row{"right password", damaged, u"pw"}, Row{"wrong password", damaged, u"other"},
                               Row{"not whole blocks", cutShort, u"pw"}}) {
            RecordingMessageBox box;
            EXPECT_EQ(DecryptFromHex(row.text, row.password, box, ciphertext::Spaces::None), u"")
                << row.what << ", x at " << at;
            EXPECT_EQ(box.shown, 0) << row.what << ", x at " << at;
        }
    }
}

// A prefix that passes with a wrong password may declare far fewer bytes than follow; the blocks after
// them are still read as digits.
TEST(Codec, blocksPastAShortDeclaredLengthAreStillReadAsDigits)
{
    AES aes;
    aes.prepareKey(hextext::byteImage(u"pw").bytes());
    ByteArray framed = ByteArray::zeroed(32 * 300);
    framed[0] = 6; // three code units
    framed[4] = 'a';
    framed[6] = 'b';
    framed[8] = 'c';
    aes.EncryptBlocks(framed.bytes());
    const std::u16string digits = hextext::toHex(framed);
    RecordingMessageBox box;
    EXPECT_EQ(DecryptFromHex(digits, u"pw", box, ciphertext::Spaces::None), u"abc");
    std::u16string damaged = digits;
    damaged[damaged.size() - 3] = u'G';
    EXPECT_EQ(DecryptFromHex(damaged, u"pw", box, ciphertext::Spaces::None), u"");
    EXPECT_EQ(box.shown, 0);
}

} // namespace
} // namespace zentrax
