// SPDX-License-Identifier: MIT
#include "commands.h"

#include "aes.h"
#include "hextext.h"
#include "modaes.h"
#include "textencoding.h"
#include "wipe.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace zentrax::cli {

namespace {

using namespace Qt::Literals::StringLiterals;

bool isHexDigit(char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// A byte named so a reader can find it: 'x' when printable, 0x.. otherwise.
QString describeByte(char c)
{
    const auto value = static_cast<unsigned char>(c);
    if (value > 0x20 && value < 0x7F) {
        return u"'"_s + QChar(static_cast<char16_t>(value)) + u"'"_s;
    }
    return u"0x"_s + QString::number(value, 16).toUpper().rightJustified(2, u'0');
}

// A text's UTF-16LE byte image: its own memory on a little-endian processor, else a copy in storage.
std::span<const Byte> imageOf(const QString& text, QByteArray& storage)
{
    if constexpr (std::endian::native == std::endian::little) {
        return {reinterpret_cast<const Byte*>(text.utf16()), 2 * static_cast<std::size_t>(text.size())};
    } else {
        storage = toUtf16le(codeUnits(text));
        return {reinterpret_cast<const Byte*>(storage.constData()), static_cast<std::size_t>(storage.size())};
    }
}

// Decodes the text to encrypt from input into text, with CR LF line breaks when options ask for them;
// input is wiped and released on the way. The reason when input is not in its encoding.
std::optional<QString> decodeText(const Options& options, QByteArray& input, QString& text)
{
    if (options.utf16le) {
        text = fromUtf16le(input);
        wipeText(input);
        input.clear();
    } else {
        DecodedText decoded = decodeUtf8Releasing(input);
        if (decoded.badByte) {
            return u"standard input is not valid UTF-8 at byte %1; use --utf16le for raw UTF-16LE"_s.arg(
                *decoded.badByte);
        }
        text = std::move(decoded.text);
    }
    if (options.crlf) {
        QString withBreaks = withCrLf(text);
        if (withBreaks.size() != text.size()) {
            wipeText(text); // otherwise the two share one buffer
        }
        text = std::move(withBreaks);
    }
    return std::nullopt;
}

// Decrypt's input read into bytes: the digits without the ASCII white space around them, written as
// the bytes they stand for into the memory of a text, where they are then decrypted in place. Anything
// that is not one run of an even number of hexadecimal digits is refused with the reason.
struct CiphertextBytes
{
    QString memory; // bytes 0 to size - 1 are the ciphertext
    std::size_t size = 0;
    QString refusal; // set when the input is refused
};

CiphertextBytes ciphertextBytes(const QByteArray& input)
{
    qsizetype begin = 0;
    qsizetype end = input.size();
    while (begin < end && hextext::isWhiteSpace(static_cast<unsigned char>(input[begin]))) {
        ++begin;
    }
    while (end > begin && hextext::isWhiteSpace(static_cast<unsigned char>(input[end - 1]))) {
        --end;
    }
    if (begin == end) {
        return {{}, 0, u"standard input holds no ciphertext text; pipe or redirect the digits encrypt wrote"_s};
    }
    const auto count = static_cast<std::size_t>(end - begin);
    CiphertextBytes result{QString(static_cast<qsizetype>((count / 2 + 1) / 2), Qt::Uninitialized), count / 2, {}};
    const std::string_view digits(input.constData() + begin, count);
    // The first character that is not a digit lies in the first pair that does not read, or is the
    // odd one at the end.
    const std::size_t read = hextext::readDigits(digits, reinterpret_cast<Byte*>(result.memory.data()));
    for (std::size_t i = 2 * read; i < count; ++i) {
        const qsizetype at = begin + static_cast<qsizetype>(i);
        if (hextext::isWhiteSpace(static_cast<unsigned char>(input[at]))) {
            return {{},
                    0,
                    u"white space inside the ciphertext text at byte %1; it must be one unbroken run of "
                    u"hexadecimal digits"_s.arg(at)};
        }
        if (!isHexDigit(input[at])) {
            return {{},
                    0,
                    u"byte %1 of standard input (%2) is not a hexadecimal digit; the ciphertext text holds 0-9 "
                    u"and A-F only"_s.arg(at)
                        .arg(describeByte(input[at]))};
        }
    }
    if (count % 2 != 0) {
        return {{},
                0,
                u"the ciphertext text has an odd number of digits (%1), so its last one makes no byte; was it cut "
                u"short?"_s.arg(count)};
    }
    return result;
}

// Writes text in pieces of at most a mebibyte of output, as UTF-16LE or UTF-8; a UTF-8 piece never
// ends between the two halves of a surrogate pair.
bool writeText(QStringView text, bool utf16le, Output& output)
{
    constexpr qsizetype Units = qsizetype{1} << 19;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype size = std::min(Units, text.size() - at);
        if (at + size < text.size() && text[at + size - 1].isHighSurrogate()) {
            --size;
        }
        const QStringView piece = text.mid(at, size);
        bool written = false;
        if (std::endian::native == std::endian::little && utf16le) {
            written = output.write({reinterpret_cast<const char*>(piece.utf16()), 2 * piece.size()});
        } else {
            const std::u16string_view units(piece.utf16(), static_cast<std::size_t>(piece.size()));
            QByteArray bytes = utf16le ? toUtf16le(units) : encodeUtf8(units).value_or(QByteArray());
            written = output.write(bytes);
            wipeText(bytes);
        }
        if (!written) {
            return false;
        }
        at += size;
    }
    return true;
}

// The digits encrypt writes, passed on to output in lines of columns digits (0: one line), as base64 -w
// wraps: a line feed comes before the first digit of each further line, so a last line that is full
// gets no empty line after it. The caller ends the last line.
class WrappedDigits
{
public:
    WrappedDigits(Output& output, qsizetype columns) noexcept
        : m_output(output), m_columns(static_cast<std::size_t>(columns))
    {
    }

    [[nodiscard]] bool write(std::string_view digits)
    {
        if (m_columns == 0) {
            return m_output.write(digits);
        }
        m_lines.clear(); // keeps its capacity for the next piece
        m_lines.reserve(static_cast<qsizetype>(digits.size() + digits.size() / m_columns + 1));
        for (std::size_t at = 0; at < digits.size();) {
            if (m_column == m_columns) {
                m_lines += '\n';
                m_column = 0;
            }
            const std::size_t count = std::min(m_columns - m_column, digits.size() - at);
            m_lines.append(digits.data() + at, static_cast<qsizetype>(count));
            at += count;
            m_column += count;
        }
        return m_output.write(m_lines);
    }

private:
    Output& m_output;
    std::size_t m_columns;
    std::size_t m_column = 0; // digits on the current line
    QByteArray m_lines;
};

} // namespace

bool InputMeter::add(QByteArrayView block) noexcept
{
    if (m_options.command == Command::Decrypt || m_options.utf16le) {
        m_count += block.size();
    } else {
        for (const char c : block) {
            const auto b = static_cast<unsigned char>(c);
            m_count += ((b & 0xC0) != 0x80 ? 2 : 0) + (b >= 0xF0 ? 2 : 0);
        }
    }
    return m_count <= bound();
}

QString InputMeter::refusal() const
{
    if (m_options.command == Command::Decrypt) {
        return u"standard input is longer than %1 bytes, more than the longest ciphertext text (%2 digits) "
               u"with white space around it"_s.arg(bound())
                   .arg(MaxCiphertextDigits);
    }
    return u"the text is too long to encrypt: its UTF-16LE form passes %1 bytes, the most the ciphertext "
           u"format holds; split it into smaller texts"_s.arg(MaxMessageBytes);
}

qsizetype InputMeter::bound() const noexcept
{
    return m_options.command == Command::Decrypt ? MaxCiphertextDigits + MaxSurroundingWhiteSpace : MaxMessageBytes;
}

RunResult encrypt(const Options& options, QByteArray& input, std::u16string_view password, Output& output)
{
    if (input.isEmpty()) {
        return refuse(u"standard input is empty, so there is no text to encrypt; pipe or redirect the text in"_s);
    }
    if (options.utf16le && input.size() % 2 != 0) {
        return refuse(u"standard input has an odd number of bytes (%1), so it is not UTF-16LE; leave out --utf16le "
                      u"for UTF-8 text"_s.arg(input.size()));
    }
    QString text;
    QByteArray converted;
    const ScopedTextWipe wipePlaintext(text);
    const ScopedTextWipe wipeConverted(converted);
    // The raw UTF-16LE input is the byte image itself.
    std::span<const Byte> image(reinterpret_cast<const Byte*>(input.constData()),
                                static_cast<std::size_t>(input.size()));
    if (!options.utf16le || options.crlf) {
        if (const std::optional<QString> refusal = decodeText(options, input, text)) {
            return refuse(*refusal);
        }
        image = imageOf(text, converted);
    }

    WrappedDigits lines(output, options.wrap);
    const modAES::Written written =
        modAES::EncryptImageToHex(image, password, [&lines](std::string_view digits) { return lines.write(digits); });
    if (written == modAES::Written::NotEncrypted) {
        return refuse(u"the text is too long to encrypt; split it into smaller texts"_s);
    }
    if (written == modAES::Written::Stopped || !output.write("\n")) {
        return output.failure();
    }
    return output.finish();
}

// The text is decrypted where the bytes were read to.
RunResult decrypt(const Options& options, QByteArray& input, std::u16string_view password, Output& output)
{
    CiphertextBytes ciphertext = ciphertextBytes(input);
    if (!ciphertext.refusal.isEmpty()) {
        return refuse(ciphertext.refusal);
    }
    input.clear();
    const ScopedTextWipe wipePlaintext(ciphertext.memory);
    auto* bytes = reinterpret_cast<Byte*>(ciphertext.memory.data());
    const std::size_t length = modAES::DecryptImageInPlace({bytes, ciphertext.size}, password);
    // A one-byte message makes no code unit, so no text: the window shows the invalid-password box.
    const auto units = static_cast<qsizetype>(length / 2);
    if (units == 0) {
        return {WrongPassword, QString::fromUtf16(modAES::InvalidPasswordPrompt.data(),
                                                  static_cast<qsizetype>(modAES::InvalidPasswordPrompt.size())) +
                                   u'\n'};
    }
    if constexpr (std::endian::native == std::endian::big) {
        // The decrypted bytes are the text's UTF-16LE image; make them its code units.
        for (QChar& unit : ciphertext.memory) {
            unit = QChar(static_cast<char16_t>(unit.unicode() >> 8 | unit.unicode() << 8));
        }
    }
    char16_t* const message = reinterpret_cast<char16_t*>(ciphertext.memory.data()) + AES::MessageOffset / 2;
    const auto size =
        options.crlf ? crLfToLf(message, static_cast<std::size_t>(units)) : static_cast<std::size_t>(units);
    const QStringView text(message, static_cast<qsizetype>(size));
    if (!options.utf16le) {
        if (const std::optional<std::size_t> unpaired =
                firstUnpairedSurrogate({text.utf16(), static_cast<std::size_t>(text.size())})) {
            return refuse(u"the decrypted text holds an unpaired surrogate (code unit %1), which UTF-8 cannot carry; "
                          u"use --utf16le for its raw UTF-16LE bytes"_s.arg(*unpaired));
        }
    }
    if (!writeText(text, options.utf16le, output)) {
        return output.failure();
    }
    return output.finish();
}

} // namespace zentrax::cli
