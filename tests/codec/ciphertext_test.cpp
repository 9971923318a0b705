// SPDX-License-Identifier: MIT
// Ciphertext text as the front ends hold it: one table of texts read as bytes (UTF-8) and as UTF-16 code
// units alike, each with its outcome and position in both units; the same verdicts from the stream
// reader in blocks of any size; and the spaced digits of long texts.
#include "cipher/aes.h"
#include "codec/ciphertext.h"
#include "codec/hextext.h"
#include "codec/modaes.h"
#include "tests/support/mock/recordingmessagebox.h"
#include "tests/support/randomtext.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zentrax {

namespace ciphertext {
void PrintTo(const Outcome& outcome, std::ostream* os)
{
    *os << "reason " << static_cast<int>(outcome.reason) << " at " << outcome.position;
}
} // namespace ciphertext

namespace {

using ciphertext::Outcome;
using ciphertext::Reason;
using ciphertext::Spaces;

// The UTF-16 form of UTF-8 text; nullopt when it is not valid UTF-8 (such rows are read as bytes only).
std::optional<std::u16string> utf16Of(std::string_view utf8)
{
    std::u16string units;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        if (length == 0 || i + length > utf8.size()) {
            return std::nullopt;
        }
        char32_t c = length == 1 ? lead : lead & (0xFFU >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            c = c << 6 | (next & 0x3FU);
        }
        if ((length == 3 && c < 0x800) || (length == 4 && c < 0x10000) || (c >= 0xD800 && c <= 0xDFFF)) {
            return std::nullopt;
        }
        if (c >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(c);
        }
        i += length;
    }
    return units;
}

std::string ascii(std::u16string_view digits)
{
    return {digits.begin(), digits.end()};
}

TEST(CiphertextText, whiteSpaceIsUnicodesWhiteSpaceAndTheByteOrderMark)
{
    using Characters = std::initializer_list<char32_t>;
    for (const char32_t c : Characters{0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2007, 0x200A,
                                       0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF}) {
        EXPECT_TRUE(ciphertext::isWhiteSpace(c)) << std::hex << static_cast<unsigned>(c);
    }
    // Near misses: controls that are no white space, zero-width characters, the old Mongolian vowel separator.
    for (const char32_t c :
         Characters{0x00,   0x08,   0x0E,   0x1C,   0x1F,   0x21,   0x84,   0x86,   0x9F,   0xA1,   0x180E, 0x1FFF,
                    0x200B, 0x200C, 0x2027, 0x202A, 0x2030, 0x205E, 0x2060, 0x2FFF, 0x3001, 0xFEFE, 0xFF10, 0xFFFE}) {
        EXPECT_FALSE(ciphertext::isWhiteSpace(c)) << std::hex << static_cast<unsigned>(c);
    }
}

struct Row
{
    const char* reason;
    Spaces spaces;
    std::string text; // UTF-8; read as UTF-16 as well when valid
    std::u16string password;
    Outcome bytes;                // the outcome, position counted in bytes
    std::optional<Outcome> units; // the same, position counted in UTF-16 code units; nullopt: not UTF-8
    std::u16string message;
};

// Every outcome over both unit types. The good text is "Hello, world" under "secret", 64 digits.
std::vector<Row> rows()
{
    const std::string good = ascii(modAES::EncryptToHex(u"Hello, world", u"secret"));
    const std::u16string hello = u"Hello, world";
    const std::string head = good.substr(0, 10);
    const std::string tail = good.substr(10);
    const std::string nbsp = "\u00A0";
    const std::string ideographic = "\u3000";
    const std::string bom = "\uFEFF";
    const Outcome message{Reason::Message};
    const auto at = [](Reason reason, std::size_t position) { return Outcome{reason, position}; };
    std::string wrapped; // as a mail client wraps and indents it, a line break inside a pair too
    for (std::size_t i = 0; i < good.size(); i += 9) {
        wrapped += good.substr(i, 9) + "\r\n" + nbsp + "  ";
    }
    std::string lower = good;
    for (char& c : lower) {
        c = static_cast<char>(c >= 'A' && c <= 'F' ? c + 0x20 : c);
    }
    std::string oneByte; // a message of one byte, which makes no code unit
    {
        AES aes;
        const Byte a[] = {0x61};
        oneByte = ascii(hextext::toHex(aes.EncryptData(ByteArray::copyOf(a), hextext::byteImage(u"secret"))));
    }
    return {
        {"the digits alone", Spaces::Around, good, u"secret", message, message, hello},
        {"ASCII line breaks around", Spaces::Around, "\r\n " + good + "\t\r\n", u"secret", message, message, hello},
        {"a no-break space before, an ideographic space after", Spaces::Around, nbsp + good + ideographic, u"secret",
         message, message, hello},
        {"a byte-order mark before, a line break after", Spaces::Around, bom + good + "\n", u"secret", message, message,
         hello},
        {"line and paragraph separators, a next-line", Spaces::Around, "\u2028" + good + "\u2029\u0085", u"secret",
         message, message, hello},
        {"lower-case digits", Spaces::Around, lower, u"secret", message, message, hello},
        {"the digits alone, no white space allowed", Spaces::None, good, u"secret", message, message, hello},
        {"a blank before, no white space allowed", Spaces::None, " " + good, u"secret", at(Reason::WhiteSpace, 0),
         at(Reason::WhiteSpace, 0), u""},
        {"a line break after, no white space allowed", Spaces::None, good + "\n", u"secret", at(Reason::WhiteSpace, 64),
         at(Reason::WhiteSpace, 64), u""},
        {"a blank inside", Spaces::Around, head + " " + tail, u"secret", at(Reason::WhiteSpace, 10),
         at(Reason::WhiteSpace, 10), u""},
        {"a no-break space inside, after one before", Spaces::Around, nbsp + head + nbsp + tail, u"secret",
         at(Reason::WhiteSpace, 12), at(Reason::WhiteSpace, 11), u""},
        {"white space, then a letter after the digits", Spaces::Around, good + " x", u"secret",
         at(Reason::WhiteSpace, 64), at(Reason::WhiteSpace, 64), u""},
        {"a letter right after the digits", Spaces::Around, good + "x ", u"secret", at(Reason::NotADigit, 64),
         at(Reason::NotADigit, 64), u""},
        {"white space, then a letter before the digits", Spaces::Around, ideographic + " x" + good, u"secret",
         at(Reason::NotADigit, 4), at(Reason::NotADigit, 2), u""},
        {"a letter beyond F", Spaces::Around, head + "G" + tail.substr(1), u"secret", at(Reason::NotADigit, 10),
         at(Reason::NotADigit, 10), u""},
        {"a non-ASCII letter", Spaces::Around, head + "\u00E9" + tail, u"secret", at(Reason::NotADigit, 10),
         at(Reason::NotADigit, 10), u""},
        {"a full-width digit", Spaces::Around, head + "\uFF11" + tail, u"secret", at(Reason::NotADigit, 10),
         at(Reason::NotADigit, 10), u""},
        {"a zero-width space, which is not white space", Spaces::Around, "\u200B" + good, u"secret",
         at(Reason::NotADigit, 0), at(Reason::NotADigit, 0), u""},
        {"a mail's quoting", Spaces::Anywhere, "> " + good, u"secret", at(Reason::NotADigit, 0),
         at(Reason::NotADigit, 0), u""},
        {"wrapped and indented, white space anywhere", Spaces::Anywhere, wrapped, u"secret", message, message, hello},
        {"wrapped and indented, white space around only", Spaces::Around, wrapped, u"secret", at(Reason::WhiteSpace, 9),
         at(Reason::WhiteSpace, 9), u""},
        {"a letter among spaced digits", Spaces::Anywhere, head + " \n" + "x" + tail, u"secret",
         at(Reason::NotADigit, 12), at(Reason::NotADigit, 12), u""},
        {"nothing", Spaces::Around, "", u"secret", at(Reason::Empty, 0), at(Reason::Empty, 0), u""},
        {"white space alone", Spaces::Anywhere, " \r\n" + nbsp, u"secret", at(Reason::Empty, 0), at(Reason::Empty, 0),
         u""},
        {"an odd count", Spaces::Around, good.substr(1) + "\n", u"secret", at(Reason::OddCount, 0),
         at(Reason::OddCount, 0), u""},
        {"an odd count, spaced", Spaces::Anywhere, head + " " + tail.substr(1), u"secret", at(Reason::OddCount, 0),
         at(Reason::OddCount, 0), u""},
        {"62 digits", Spaces::Around, good.substr(0, 62), u"secret", at(Reason::NotWholeBlocks, 0),
         at(Reason::NotWholeBlocks, 0), u""},
        {"2 digits", Spaces::Around, " 0A ", u"secret", at(Reason::NotWholeBlocks, 0), at(Reason::NotWholeBlocks, 0),
         u""},
        {"no password", Spaces::Around, good, u"", at(Reason::NoPassword, 0), at(Reason::NoPassword, 0), u""},
        {"a wrong password", Spaces::Around, good, u"Secret", at(Reason::InvalidPassword, 0),
         at(Reason::InvalidPassword, 0), u""},
        {"a one-byte message", Spaces::Around, oneByte, u"secret", at(Reason::InvalidPassword, 0),
         at(Reason::InvalidPassword, 0), u""},
        // Bytes that are not UTF-8 (read as bytes only).
        {"a no-break space's second byte alone", Spaces::Around, "\xA0" + good, u"secret", at(Reason::NotADigit, 0),
         std::nullopt, u""},
        {"an overlong no-break space", Spaces::Around, "\xE0\x82\xA0" + good, u"secret", at(Reason::NotADigit, 0),
         std::nullopt, u""},
        {"a white-space character cut off at the end", Spaces::Around, good + "\xE2\x80", u"secret",
         at(Reason::NotADigit, 64), std::nullopt, u""},
        {"white space, then a cut-off character", Spaces::Around, good + " \xE3\x80", u"secret",
         at(Reason::WhiteSpace, 64), std::nullopt, u""},
        {"a no-break space's first byte before a digit", Spaces::Anywhere, head + "\xC2" + tail, u"secret",
         at(Reason::NotADigit, 10), std::nullopt, u""},
    };
}

TEST(CiphertextText, decryptGivesEachOutcomeInBytesAndInCodeUnits)
{
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.reason);
        const ciphertext::Decrypted fromBytes = ciphertext::decrypt(row.text, row.password, row.spaces);
        EXPECT_EQ(fromBytes.outcome.reason, row.bytes.reason);
        EXPECT_EQ(fromBytes.outcome.position, row.bytes.position);
        EXPECT_EQ(std::u16string(fromBytes.text()), row.message);
        const std::optional<std::u16string> units = utf16Of(row.text);
        ASSERT_EQ(units.has_value(), row.units.has_value()) << "a row is read as UTF-16 exactly when it is UTF-8";
        if (units) {
            const ciphertext::Decrypted fromUnits = ciphertext::decrypt(*units, row.password, row.spaces);
            EXPECT_EQ(fromUnits.outcome.reason, row.units->reason);
            EXPECT_EQ(fromUnits.outcome.position, row.units->position);
            EXPECT_EQ(std::u16string(fromUnits.text()), row.message);
        }
    }
}

// The verdict of the characters alone, which is the outcome unless the password decides it.
std::optional<Outcome> byCharacters(const Outcome& outcome)
{
    if (outcome.reason == Reason::Message || outcome.reason == Reason::InvalidPassword ||
        outcome.reason == Reason::NoPassword) {
        return std::nullopt;
    }
    return outcome;
}

// A stream cut anywhere into blocks of any size gives the whole text's verdict; and add says no exactly
// once what was read is refused whatever follows.
template <typename Unit>
void expectReaderAgrees(const Row& row, std::basic_string_view<Unit> text, const Outcome& whole)
{
    const std::optional<Outcome> expected = byCharacters(whole);
    EXPECT_EQ(ciphertext::check(text, row.spaces), expected);
    for (std::size_t block = 1; block <= 4; ++block) {
        ciphertext::Reader<Unit> reader(row.spaces);
        bool accepted = true;
        for (std::size_t at = 0; at < text.size(); at += block) {
            const bool added = reader.add(text.substr(at, block));
            EXPECT_TRUE(accepted || !added) << "refused once, refused for good; block " << block;
            accepted = added;
            EXPECT_EQ(added, reader.refusal() == std::nullopt);
        }
        EXPECT_EQ(reader.finish(), expected) << "blocks of " << block;
        const bool characterRefused =
            expected && (expected->reason == Reason::WhiteSpace || expected->reason == Reason::NotADigit);
        if (!characterRefused) {
            EXPECT_TRUE(accepted) << "blocks of " << block;
        }
    }
}

TEST(CiphertextText, aStreamReadInBlocksOfAnySizeGetsTheWholeTextsVerdict)
{
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.reason);
        expectReaderAgrees<char>(row, row.text, row.bytes);
        if (const std::optional<std::u16string> units = utf16Of(row.text)) {
            expectReaderAgrees<char16_t>(row, *units, *row.units);
        }
    }
}

// The message of a decrypting reader fed text in the pieces that cuts gives (the units where a piece
// ends), with the message built by the sink or handed out by it a piece at a time.
template <typename Unit>
std::pair<Outcome, std::u16string> decryptInPieces(std::basic_string_view<Unit> text, std::u16string_view password,
                                                   Spaces spaces, const std::vector<std::size_t>& cuts, bool handedOut)
{
    std::u16string handed;
    ciphertext::Decryption decryption(password, text.size() / 2,
                                      handedOut ? ciphertext::Decryption::Units([&handed](std::u16string_view units) {
                                          handed += units;
                                          return true;
                                      })
                                                : ciphertext::Decryption::Units());
    ciphertext::Reader<Unit> reader(spaces, &decryption);
    std::size_t at = 0;
    for (const std::size_t cut : cuts) {
        (void)reader.add(text.substr(at, cut - at));
        at = cut;
    }
    (void)reader.add(text.substr(at));
    if (const std::optional<Outcome> refusal = reader.finish()) {
        return {*refusal, u""};
    }
    const Reason reason = decryption.finish(reader.digits() / 2);
    if (reason != Reason::Message) {
        return {Outcome{reason}, u""};
    }
    return {Outcome{reason}, handedOut ? handed : decryption.takeText()};
}

// Cut in two at every unit (inside a UTF-8 character, between a surrogate pair's units, between CR and
// LF, between a pair's two digits) and in pieces of one to four units, the decrypting reader gives
// decrypt's outcome and message.
template <typename Unit> void expectPiecesDecryptAlike(const Row& row, std::basic_string_view<Unit> text)
{
    const ciphertext::Decrypted whole = ciphertext::decrypt(text, row.password, row.spaces);
    const std::pair<Outcome, std::u16string> expected{whole.outcome, whole.text()};
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        EXPECT_EQ(decryptInPieces(text, row.password, row.spaces, {cut}, cut % 2 == 0), expected) << "cut at " << cut;
    }
    for (std::size_t piece = 1; piece <= 4; ++piece) {
        std::vector<std::size_t> cuts;
        for (std::size_t at = piece; at < text.size(); at += piece) {
            cuts.push_back(at);
        }
        EXPECT_EQ(decryptInPieces(text, row.password, row.spaces, cuts, piece % 2 == 0), expected)
            << "pieces of " << piece;
    }
}

TEST(CiphertextText, theDecryptingReaderGivesTheWholeTextsOutcomeFromPiecesCutAnywhere)
{
    for (const Row& row : rows()) {
        if (row.password.empty()) {
            continue; // decrypt refuses an empty password before it reads the text
        }
        SCOPED_TRACE(row.reason);
        expectPiecesDecryptAlike<char>(row, row.text);
        if (const std::optional<std::u16string> units = utf16Of(row.text)) {
            expectPiecesDecryptAlike<char16_t>(row, *units);
        }
    }
    // A message with a surrogate pair, its digits wrapped in CR LF lines of an odd length, so that lines
    // split pairs: every cut falls somewhere the reader must carry over.
    const std::u16string message = u"\U0001F600 and \u00E9, over more than one block of the cipher";
    const std::string digits = ascii(modAES::EncryptToHex(message, u"pw"));
    std::string wrapped;
    for (std::size_t i = 0; i < digits.size(); i += 7) {
        wrapped += digits.substr(i, 7) + "\r\n";
    }
    const Row row{"wrapped in lines of 7", Spaces::Anywhere, wrapped, u"pw", {}, {}, message};
    expectPiecesDecryptAlike<char>(row, wrapped);
    EXPECT_EQ(decryptInPieces<char>(wrapped, u"pw", Spaces::Anywhere, {3, 10, 11}, true).second, message);
}

// The prefix check: the unit after which add first says no, for refusals that are certain early.
TEST(CiphertextText, aStreamIsRefusedAsSoonAsItCanNoLongerBeCiphertextText)
{
    struct Case
    {
        const char* what;
        Spaces spaces;
        std::string text;
        std::size_t refusedAfter; // units read when add first returns false
    };
    const Case cases[] = {
        {"a letter first", Spaces::Around, "x0000", 1},
        {"a letter after digits", Spaces::Around, "0123y", 5},
        {"white space, then a digit", Spaces::Around, "01 \n2", 5},
        {"white space before, none allowed", Spaces::None, "\n01", 1},
        {"a no-break space's first byte, then a digit", Spaces::Around,
         "01\xC2"
         "1",
         4},
        {"a no-break space inside", Spaces::Around,
         "01\u00A0"
         "1",
         5},
    };
    for (const Case& c : cases) {
        ciphertext::Reader<char> reader(c.spaces);
        std::size_t read = 0;
        while (read < c.text.size() && reader.add(std::string_view(c.text).substr(read, 1))) {
            ++read;
        }
        EXPECT_EQ(read + 1, c.refusedAfter) << c.what;
    }
}

// More digits than the longest ciphertext holds are refused once the first one beyond is read.
TEST(CiphertextText, aStreamOfTooManyDigitsIsRefusedAtTheFirstBeyond)
{
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "reads 4 GiB of digits, minutes in WebAssembly without vector instructions; the native "
                    "builds run it";
#endif
    const std::string block(std::size_t{1} << 22, '0');
    ciphertext::Reader<char> reader(Spaces::Around);
    std::size_t read = 0;
    while (read + block.size() <= ciphertext::MaxDigits) {
        ASSERT_TRUE(reader.add(block));
        read += block.size();
    }
    ASSERT_TRUE(reader.add(std::string_view(block).substr(0, ciphertext::MaxDigits - read)));
    EXPECT_EQ(reader.refusal(), std::nullopt);
    EXPECT_FALSE(reader.add("00"));
    EXPECT_EQ(reader.refusal(), (Outcome{Reason::TooLong, ciphertext::MaxDigits}));
    EXPECT_EQ(reader.finish(), (Outcome{Reason::TooLong, ciphertext::MaxDigits}));
    EXPECT_FALSE(reader.add("x"));
    EXPECT_EQ(reader.finish(), (Outcome{Reason::NotADigit, ciphertext::MaxDigits + 2}))
        << "a refused character decides before the length, as in a whole text";
}

// Long texts, wrapped as mail wraps them, cross the pieces the digits are read in: the same message
// from bytes and code units, and a letter far inside is found where it is.
TEST(CiphertextText, spacedDigitsOfLongTextsComeBackFromBytesAndCodeUnits)
{
    for (const std::size_t length : {std::size_t{2047}, std::size_t{2048}, std::size_t{20000}}) {
        SCOPED_TRACE(length);
        const std::u16string text = testing::RandomText(5).mixed(length);
        const std::string digits = ascii(modAES::EncryptToHex(text, u"pw"));
        std::string wrapped = "\uFEFF";
        for (std::size_t i = 0; i < digits.size(); i += 75) {
            wrapped += "  " + digits.substr(i, 75) + "\r\n";
        }
        const std::u16string wide = *utf16Of(wrapped);
        EXPECT_EQ(std::u16string(ciphertext::decrypt(wrapped, u"pw", Spaces::Anywhere).text()), text);
        EXPECT_EQ(std::u16string(ciphertext::decrypt(wide, u"pw", Spaces::Anywhere).text()), text);
        const std::vector<std::size_t> cuts{1, 4097, wrapped.size() / 2, wrapped.size() - 3};
        EXPECT_EQ(decryptInPieces<char>(wrapped, u"pw", Spaces::Anywhere, cuts, true).second, text);

        std::string damaged = wrapped;
        const std::size_t at = damaged.size() - 40;
        ASSERT_NE(damaged[at], ' ');
        damaged[at] = 'z';
        EXPECT_EQ(ciphertext::decrypt(damaged, u"pw", Spaces::Anywhere).outcome, (Outcome{Reason::NotADigit, at}));
    }
}

// A standard string's move copies a short text and leaves its characters in the source's own buffer;
// a message moved out of the outcome, or the outcome moved, leaves nothing of itself there.
TEST(CiphertextText, aShortMessageMovedOutLeavesNothingBehind)
{
    // Four code units are a short string (held inside the string object) in every standard library.
    const std::u16string digits = modAES::EncryptToHex(u"PIN4", u"pw");
    const std::u16string none(4, u'\0');
    const auto heldInside = [](const ciphertext::Decrypted& decrypted) {
        const auto* object = reinterpret_cast<const char*>(&decrypted);
        const auto* units = reinterpret_cast<const char*>(decrypted.text().data());
        return std::less_equal<>()(object, units) && std::less<>()(units, object + sizeof decrypted);
    };

    ciphertext::Decrypted taken = ciphertext::decrypt(digits, u"pw", ciphertext::Spaces::Around);
    ASSERT_TRUE(heldInside(taken));
    const char16_t* left = taken.text().data();
    EXPECT_EQ(taken.takeText(), u"PIN4");
    EXPECT_EQ(std::u16string_view(left, 4), none) << "takeText";

    ciphertext::Decrypted moved = ciphertext::decrypt(digits, u"pw", ciphertext::Spaces::Around);
    left = moved.text().data();
    const ciphertext::Decrypted target(std::move(moved));
    EXPECT_EQ(std::u16string(target.text()), u"PIN4");
    EXPECT_EQ(std::u16string_view(left, 4), none) << "move construction";

    ciphertext::Decrypted assigned = ciphertext::decrypt(digits, u"pw", ciphertext::Spaces::Around);
    left = assigned.text().data();
    ciphertext::Decrypted other;
    other = std::move(assigned);
    EXPECT_EQ(std::u16string(other.text()), u"PIN4");
    EXPECT_EQ(std::u16string_view(left, 4), none) << "move assignment";
}

// The window reads text with white space around the digits; the codec's own function none at all.
TEST(CiphertextText, decryptFromHexTakesWhiteSpaceAroundOnlyWhenAsked)
{
    const std::u16string good = modAES::EncryptToHex(u"Hello", u"secret");
    testing::RecordingMessageBox box;
    EXPECT_EQ(modAES::DecryptFromHex(u"\u00A0" + good + u"\u3000\r\n", u"secret", box, Spaces::Around), u"Hello");
    EXPECT_EQ(modAES::DecryptFromHex(u"\u00A0" + good, u"secret", box, ciphertext::Spaces::None), u"");
    EXPECT_EQ(box.shown, 0);
    EXPECT_EQ(modAES::DecryptFromHex(u"\uFEFF" + good + u"\n", u"other", box, Spaces::Around), u"");
    EXPECT_EQ(box.shown, 1);
}

} // namespace
} // namespace zentrax
