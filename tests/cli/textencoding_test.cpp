// SPDX-License-Identifier: MIT
// The encodings of zentrax-cli: strict UTF-8 and the offset of its first bad byte, unpaired
// surrogates, the UTF-16LE image and the window's CR LF line breaks.
#include "cli/textencoding.h"

#include "codec/hextext.h"

#if defined(ZENTRAX_QT_REFERENCE)
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#endif

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace zentrax::cli {
namespace {

using namespace std::string_literals;

std::string_view view(const std::string& bytes)
{
    return bytes;
}

// The bytes in hexadecimal, for a failure's message.
std::string hexOf(std::string_view bytes)
{
    std::string hex;
    for (const char c : bytes) {
        hex += "0123456789abcdef"[static_cast<unsigned char>(c) >> 4];
        hex += "0123456789abcdef"[static_cast<unsigned char>(c) & 0xF];
        hex += ' ';
    }
    return hex;
}

std::u16string units(std::initializer_list<char16_t> list)
{
    return list;
}

struct Utf8Case
{
    const char* name;
    std::string bytes;
    // Offset of the first byte of the bad sequence, not of the byte that spoils it: E2 82 'A'
    // gives 0, and "abc" E2 82 cut off by the end gives 3. nullopt marks valid input.
    std::optional<std::size_t> badByte;
};

// GoogleTest finds this overload through the namespace of its argument and prints the row's name
// in place of the raw bytes of the struct.
void PrintTo(const Utf8Case& c, std::ostream* os)
{
    *os << c.name;
}

// clang-format off
const Utf8Case Utf8Cases[] = {
    {"ASCII", "hello", std::nullopt},
    {"a NUL is a character", "a\0b"s, std::nullopt},
    {"two, three and four bytes", "\xC3\xA4" "\xE2\x82\xAC" "\xF0\x9F\x98\x80", std::nullopt},
    {"the ends of each length", "\x7F" "\xC2\x80" "\xDF\xBF" "\xE0\xA0\x80" "\xEF\xBF\xBF" "\xF0\x90\x80\x80"
                                "\xF4\x8F\xBF\xBF", std::nullopt},
    {"U+D7FF and U+E000 around the surrogates", "\xED\x9F\xBF" "\xEE\x80\x80", std::nullopt},
    {"a leading byte order mark is a character", "\xEF\xBB\xBF" "a", std::nullopt},
    {"noncharacters are characters", "\xEF\xBF\xBE" "\xEF\xBF\xBF", std::nullopt},
    {"a continuation byte without a lead", "ab\x80", 2},
    {"overlong two bytes (C0 AF for '/')", "a\xC0\xAF", 1},
    {"overlong two bytes with C1", "\xC1\xBF", 0},
    {"overlong three bytes", "xy\xE0\x80\xAF", 2},
    {"overlong three bytes just below U+0800", "\xE0\x9F\xBF", 0},
    {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0},
    {"a high surrogate", "a\xED\xA0\x80", 1},
    {"a low surrogate", "\xED\xBF\xBF", 0},
    {"a surrogate pair as two three-byte forms", "\xED\xA0\xBD" "\xED\xB8\x80", 0},
    {"U+110000", "\xF4\x90\x80\x80", 0},
    {"an F5 lead", "\xF5\x80\x80\x80", 0},
    {"a five-byte form", "\xF8\x88\x80\x80\x80", 0},
    {"an FF byte", "ok\xFF", 2},
    {"cut off by the end", "abc\xE2\x82", 3},
    {"four bytes cut off by the end", "\xF0\x9F\x98", 0},
    {"a lead followed by ASCII", "\xC3" "a", 0},
    {"a bad third byte", "\xE2\x82" "A", 0},
    {"a bad fourth byte", "\xF0\x9F\x98" "A", 0},
    {"the offset counts bytes, not characters", "\xC3\xA4\xC3\xA4\x80", 4},
};
// clang-format on

class Utf8Validity : public ::testing::TestWithParam<Utf8Case>
{
};

TEST_P(Utf8Validity, findsTheFirstBadByteAndDecodesTheRestExactly)
{
    const Utf8Case& c = GetParam();
    const DecodedText decoded = decodeUtf8(view(c.bytes));
    EXPECT_EQ(decoded.badByte, c.badByte);
    std::string consumed = c.bytes;
    const DecodedText released = decodeUtf8Releasing(consumed);
    EXPECT_EQ(released.badByte, c.badByte);
    EXPECT_EQ(released.text, decoded.text);
    EXPECT_TRUE(consumed.empty());
    if (!c.badByte) {
        // Nothing dropped or replaced: encoding the text again gives the very bytes.
        const std::optional<std::string> again = encodeUtf8(decoded.text);
        ASSERT_TRUE(again);
        EXPECT_EQ(*again, c.bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8Validity, ::testing::ValuesIn(Utf8Cases));

// Qt's decoder, an independent reading of the same standard, must give the same verdict and text; the
// encoder must give the very bytes back from every text; and a message must show each sequence as Qt's
// lenient decoding shows it, a byte that begins none as U+FFFD.
TEST(Utf8Validity, agreesWithQtsDecoderOnEveryShortSequence)
{
#if !defined(ZENTRAX_QT_REFERENCE)
    GTEST_SKIP() << "Qt Core, the independent reference, is not installed";
#else
    std::vector<std::string> inputs;
    for (int a = 0; a < 256; ++a) {
        inputs.push_back({static_cast<char>(a)});
        for (int b = 0; b < 256; ++b) {
            inputs.push_back({static_cast<char>(a), static_cast<char>(b)});
        }
    }
    for (int lead = 0xE0; lead <= 0xEF; ++lead) {
        for (int second = 0; second < 256; ++second) {
            for (const int third : {0x41, 0x80, 0xBF, 0xC0}) {
                inputs.push_back({static_cast<char>(lead), static_cast<char>(second), static_cast<char>(third)});
            }
        }
    }
    for (int lead = 0xF0; lead <= 0xF7; ++lead) {
        for (int second = 0; second < 256; ++second) {
            for (const int third : {0x80, 0xBF}) {
                for (const int fourth : {0x41, 0x80, 0xBF}) {
                    inputs.push_back({static_cast<char>(lead), static_cast<char>(second), static_cast<char>(third),
                                      static_cast<char>(fourth)});
                }
            }
        }
    }
    int disagreements = 0;
    for (const std::string& bytes : inputs) {
        QStringDecoder qt(QStringConverter::Utf8,
                          QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        const std::u16string decoded =
            QString(qt.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())))).toStdU16String();
        // Both roads of the decoder, the whole one and the large-input one, on the verdict, the offset
        // and the text.
        const DecodedText whole = decodeUtf8(view(bytes));
        std::string consumed = bytes;
        const DecodedText own = decodeUtf8Releasing(consumed);
        // After a quote, as a message shows a name: Qt drops a U+FEFF at the very start.
        const std::string quoted = "'" + bytes;
        const QByteArray lenient =
            QString::fromUtf8(QByteArrayView(quoted.data(), static_cast<qsizetype>(quoted.size()))).toUtf8();
        const bool differs =
            qt.hasError() != whole.badByte.has_value() || own.badByte != whole.badByte ||
            (!qt.hasError() && (own.text != decoded || whole.text != decoded || encodeUtf8(whole.text) != bytes)) ||
            "'" + shownAsUtf8(bytes) != lenient.toStdString();
        if (differs && ++disagreements <= 5) {
            ADD_FAILURE() << "Qt " << (qt.hasError() ? "rejects" : "accepts") << " bytes " << hexOf(bytes);
        }
    }
    EXPECT_EQ(disagreements, 0);
    EXPECT_GT(inputs.size(), 90000U);
#endif
}

// Inputs of several mebibytes, which the large-input decoder gives back a piece at a time: sequences of
// every length across the pieces' ends, and a bad byte far in, where the pieces before it are gone.
TEST(Utf8Validity, largeInputsDecodeAsQtDecodesThemPieceByPiece)
{
    const std::string units[] = {"a", "\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "12345678"};
    std::mt19937 random(16);
    std::string bytes;
    while (bytes.size() < 3'500'000) {
        bytes += units[random() % 5];
    }
    for (const std::size_t bad : {std::size_t{0}, std::size_t{1} << 20, (std::size_t{3} << 20) + 1, bytes.size()}) {
        std::string input = bytes;
        if (bad < input.size()) {
            input[bad] = '\xFF';
        }
        const DecodedText expected = decodeUtf8(view(input));
        std::string consumed = input;
        const DecodedText released = decodeUtf8Releasing(consumed);
        EXPECT_EQ(released.badByte, expected.badByte) << "bad byte at " << bad;
        EXPECT_TRUE(released.text == expected.text) << "bad byte at " << bad;
        EXPECT_TRUE(consumed.empty());
    }
}

struct Utf16Case
{
    const char* name;
    std::string bytes; // the file's bytes, its byte-order mark first
    FileEncoding encoding;
    // Empty in the rows that fail, and still compared, so a refused input must yield no partial
    // text.
    std::u16string text;                // the text after the mark, when it decodes
    // In the row with a lone high surrogate, FF FE 61 00 00 D8 62 00, the offset is 2 although the
    // surrogate is at byte 4 of the file. An odd last byte is reported at its own offset.
    std::optional<std::size_t> badByte; // counted after the mark
};

void PrintTo(const Utf16Case& c, std::ostream* os)
{
    *os << c.name;
}

// clang-format off
const Utf16Case Utf16Cases[] = {
    {"no mark is UTF-8", "ab", FileEncoding::Utf8, u"ab", std::nullopt},
    {"the UTF-8 mark", "\xEF\xBB\xBF" "ab", FileEncoding::Utf8, u"ab", std::nullopt},
    {"little-endian", "\xFF\xFE" "a\0\xE4\0\xAC\x20"s, FileEncoding::Utf16le, u"a\u00E4\u20AC", std::nullopt},
    {"big-endian", "\xFE\xFF" "\0a\0\xE4\x20\xAC"s, FileEncoding::Utf16be, u"a\u00E4\u20AC", std::nullopt},
    {"a pair, little-endian", "\xFF\xFE" "\x3D\xD8\x00\xDE"s, FileEncoding::Utf16le, u"\U0001F600", std::nullopt},
    {"a pair, big-endian", "\xFE\xFF" "\xD8\x3D\xDE\x00"s, FileEncoding::Utf16be, u"\U0001F600", std::nullopt},
    {"a lone high surrogate", "\xFF\xFE" "a\0\x00\xD8" "b\0"s, FileEncoding::Utf16le, u"", 2},
    {"a lone low surrogate", "\xFE\xFF" "\xDC\x00"s, FileEncoding::Utf16be, u"", 0},
    {"an odd last byte", "\xFF\xFE" "a\0b"s, FileEncoding::Utf16le, u"", 2},
    {"a mark alone", "\xFF\xFE", FileEncoding::Utf16le, u"", std::nullopt},
};
// clang-format on

class Utf16Files : public ::testing::TestWithParam<Utf16Case>
{
};

TEST_P(Utf16Files, areKnownByTheirMarkAndDecodedStrictly)
{
    const Utf16Case& c = GetParam();
    const ByteOrderMark mark = byteOrderMark(view(c.bytes));
    EXPECT_EQ(mark.encoding, c.encoding);
    const std::string_view rest = view(c.bytes).substr(mark.size);
    const DecodedText decoded = c.encoding == FileEncoding::Utf8 ? decodeUtf8(rest) : decodeUtf16(rest, c.encoding);
    EXPECT_EQ(decoded.badByte, c.badByte);
    EXPECT_EQ(decoded.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(Table, Utf16Files, ::testing::ValuesIn(Utf16Cases));

TEST(ByteOrderMarks, areAwaitedWhileTheFirstBytesCouldStillBeOne)
{
    for (const char* start : {"", "\xEF", "\xEF\xBB", "\xFF", "\xFE"}) {
        EXPECT_TRUE(mayBecomeByteOrderMark(start)) << hexOf(start);
    }
    for (const char* start : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF", "x", "\xEF\xBC", "\xFF\xFF", "\xFE\xFE"}) {
        EXPECT_FALSE(mayBecomeByteOrderMark(start)) << hexOf(start);
    }
    EXPECT_EQ(byteOrderMark("\xEF\xBB").size, 0U);
    EXPECT_EQ(byteOrderMark("\xEF\xBB\xBF").size, 3U);
}

struct SurrogateCase
{
    const char* name;
    std::u16string text;
    // Index in code units, not characters: in D83D DE00 DE00 the pair takes 0 and 1, so the stray
    // low surrogate is at 2.
    std::optional<std::size_t> unpaired;
};

void PrintTo(const SurrogateCase& c, std::ostream* os)
{
    *os << c.name;
}

const SurrogateCase SurrogateCases[] = {
    {"no surrogates", u"plain", std::nullopt},
    {"the empty text", u"", std::nullopt},
    {"a pair", units({u'a', 0xD83D, 0xDE00, u'b'}), std::nullopt},
    {"a high surrogate at the end", units({u'a', 0xD800}), 1},
    {"a high surrogate before a letter", units({u'a', 0xD800, u'b'}), 1},
    {"a low surrogate first", units({0xDC00, u'a'}), 0},
    {"a low surrogate after a pair", units({0xD83D, 0xDE00, 0xDE00}), 2},
    {"a high surrogate before a pair", units({0xDBFF, 0xD800, 0xDC00}), 0},
    {"a pair written backwards", units({0xDC00, 0xD800}), 0},
};

class UnpairedSurrogates : public ::testing::TestWithParam<SurrogateCase>
{
};

TEST_P(UnpairedSurrogates, areFoundAndCannotBeWrittenAsUtf8)
{
    const SurrogateCase& c = GetParam();
    EXPECT_EQ(firstUnpairedSurrogate(c.text), c.unpaired);
    // encodeUtf8 must give no value exactly when the text has an unpaired surrogate, rather than
    // write a replacement.
    EXPECT_EQ(encodeUtf8(c.text).has_value(), !c.unpaired);
}

INSTANTIATE_TEST_SUITE_P(Table, UnpairedSurrogates, ::testing::ValuesIn(SurrogateCases));

TEST(Utf16le, isTheRawImageLowByteFirstForAnyCodeUnit)
{
    const std::u16string text = units({u'A', 0x00E4, 0xD800, 0xFFFE, 0x0100, 0});
    const std::string image = "A\0\xE4\0\0\xD8\xFE\xFF\0\x01\0\0"s;
    const hextext::ImageView written(text); // what --utf16le writes
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(written.bytes().data()), written.bytes().size()), image);
    EXPECT_EQ(fromUtf16le(image), text);
}

struct CrLfCase
{
    const char* name;
    std::u16string text;
    std::u16string windowText; // withCrLf(text)
    std::u16string back;       // CrLfToLf over windowText: text itself when it has no CR LF of its own
};

void PrintTo(const CrLfCase& c, std::ostream* os)
{
    *os << c.name;
}

// The rows with doubled characters fix how breaks are paired. In CR CR LF LF the second CR belongs
// to the first LF and only the last LF gains a CR, giving CR CR LF CR LF. On the way back each CR
// LF shrinks once, giving CR LF LF; the CR LF that this leaves is not converted again.
const CrLfCase CrLfCases[] = {
    {"a line feed", u"a\nb", u"a\r\nb", u"a\nb"},
    {"CR LF stays, and comes back as LF", u"a\r\nb", u"a\r\nb", u"a\nb"},
    {"a lone carriage return stays", u"a\rb", u"a\rb", u"a\rb"},
    {"a line feed first", u"\nx", u"\r\nx", u"\nx"},
    {"an empty line", u"a\n\nb\n", u"a\r\n\r\nb\r\n", u"a\n\nb\n"},
    {"CR LF then LF", u"\r\n\n", u"\r\n\r\n", u"\n\n"},
    {"CR CR LF", u"\r\r\n", u"\r\r\n", u"\r\n"},
    {"CR CR LF LF", u"\r\r\n\n", u"\r\r\n\r\n", u"\r\n\n"},
    {"a CR at the end", u"a\r", u"a\r", u"a\r"},
    {"no line break", u"abc", u"abc", u"abc"},
};

class CrLf : public ::testing::TestWithParam<CrLfCase>
{
};

TEST_P(CrLf, turnsBareLineFeedsIntoTheWindowsLineBreaks)
{
    const CrLfCase& c = GetParam();
    const std::optional<std::u16string> windowText = withCrLf(c.text);
    // No new text is made for one that has no bare line feed.
    EXPECT_EQ(windowText.has_value(), c.windowText != c.text);
    EXPECT_EQ(windowText.value_or(c.text), c.windowText);
}

// Back from the window's line breaks: every CR LF becomes LF, so a text without CR LF of its own comes
// back exactly.
TEST_P(CrLf, comeBackAsLineFeeds)
{
    const CrLfCase& c = GetParam();
    CrLfToLf lineFeeds;
    std::u16string back;
    for (const char16_t unit : c.windowText) {
        lineFeeds.put(unit, back);
    }
    lineFeeds.finish(back);
    EXPECT_EQ(back, c.back);
}

// Each row runs through both CrLf tests, there and back, so a new row needs windowText and back
// filled in together.
INSTANTIATE_TEST_SUITE_P(Table, CrLf, ::testing::ValuesIn(CrLfCases));

} // namespace
} // namespace zentrax::cli
