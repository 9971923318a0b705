// SPDX-License-Identifier: MIT
#include "cli/commands.h"

#include "cipher/wipe.h"
#include "cli/textencoding.h"
#include "codec/hextext.h"
#include "codec/modaes.h"

#include <algorithm>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace zentrax::cli {

namespace {

using namespace Qt::Literals::StringLiterals;

// Where decrypt takes white space among the digits.
ciphertext::Spaces spacesOf(const Options& options) noexcept
{
    return options.ignoreSpace ? ciphertext::Spaces::Anywhere : ciphertext::Spaces::Around;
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

// Writes text in pieces of at most a mebibyte of output, as UTF-16LE or UTF-8; a UTF-8 piece never
// ends between the two halves of a surrogate pair.
bool writeText(std::u16string_view text, bool utf16le, Output& output)
{
    constexpr std::size_t Units = std::size_t{1} << 19;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t size = std::min(Units, text.size() - at);
        if (at + size < text.size() && QChar::isHighSurrogate(text[at + size - 1])) {
            --size;
        }
        const std::u16string_view units = text.substr(at, size);
        bool written = false;
        if (utf16le) {
            const hextext::ImageView image(units); // wipes a copy it makes
            written = output.write(
                {reinterpret_cast<const char*>(image.bytes().data()), static_cast<qsizetype>(image.bytes().size())});
        } else {
            QByteArray bytes = encodeUtf8(units).value_or(QByteArray());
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

InputMeter::InputMeter(const Options& options) noexcept
    : m_options(options), m_ciphertext(spacesOf(options))
{
}

bool InputMeter::add(QByteArrayView block) noexcept
{
    if (m_options.command == Command::Decrypt) {
        return m_ciphertext.add(block);
    }
    if (m_options.utf16le) {
        m_count += block.size();
    } else {
        for (const char c : block) {
            const auto b = static_cast<unsigned char>(c);
            m_count += ((b & 0xC0) != 0x80 ? 2 : 0) + (b >= 0xF0 ? 2 : 0);
        }
    }
    return m_count <= MaxMessageBytes;
}

QString InputMeter::refusal(QByteArrayView input) const
{
    if (m_options.command == Command::Decrypt) {
        return m_ciphertext.refusal(input);
    }
    return u"the text is too long to encrypt: its UTF-16LE form passes %1 bytes, the most the ciphertext "
           u"format holds; split it into smaller texts"_s.arg(MaxMessageBytes);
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
    const ScopedTextWipe wipePlaintext(text);
    std::optional<hextext::ImageView> textImage; // wipes a copy it makes
    // The raw UTF-16LE input is the byte image itself.
    std::span<const Byte> image(reinterpret_cast<const Byte*>(input.constData()),
                                static_cast<std::size_t>(input.size()));
    if (!options.utf16le || options.crlf) {
        if (const std::optional<QString> refusal = decodeText(options, input, text)) {
            return refuse(*refusal);
        }
        image = textImage.emplace(codeUnits(text)).bytes();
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

// The decrypted text, or the result when there is none: the invalid-password line, or the refusal of
// text (its bytes or its UTF-16 units) in the codec's words.
template <typename Unit>
std::optional<RunResult> noMessage(const ciphertext::Outcome& outcome, std::basic_string_view<Unit> text,
                                   ciphertext::Spaces spaces)
{
    if (outcome.reason == ciphertext::Reason::Message) {
        return std::nullopt;
    }
    if (outcome.reason == ciphertext::Reason::OutOfMemory) {
        throw std::bad_alloc();
    }
    if (ciphertext::isInvalidPassword(outcome.reason)) {
        return RunResult{WrongPassword,
                         QString::fromUtf16(modAES::InvalidPasswordPrompt.data(),
                                            static_cast<qsizetype>(modAES::InvalidPasswordPrompt.size())) +
                             u'\n'};
    }
    return refuse(refusalOf(outcome, text, spaces));
}

RunResult decrypt(const Options& options, QByteArray& input, std::u16string_view password, Output& output)
{
    const ciphertext::Spaces spaces = spacesOf(options);
    const CiphertextText units = ciphertextText(input);
    if (!units.refusal.isEmpty()) {
        return refuse(units.refusal);
    }
    ciphertext::Decrypted decrypted;
    const ScopedTextWipe wipePlaintext(decrypted.text);
    if (units.mark.encoding == FileEncoding::Utf8) {
        const std::string_view bytes(input.constData(), static_cast<std::size_t>(input.size()));
        decrypted = ciphertext::decrypt(bytes, password, spaces);
        if (std::optional<RunResult> none = noMessage(decrypted.outcome, bytes, spaces)) {
            return std::move(*none);
        }
    } else {
        input.clear();
        decrypted = ciphertext::decrypt(units.units, password, spaces);
        if (std::optional<RunResult> none = noMessage(decrypted.outcome, std::u16string_view(units.units), spaces)) {
            return std::move(*none);
        }
    }
    input.clear();
    std::u16string& text = decrypted.text;
    if (options.crlf) {
        const std::size_t size = crLfToLf(text.data(), text.size());
        secureWipe(text.data() + size, (text.size() - size) * sizeof(char16_t)); // the units moved down
        text.resize(size);
    }
    if (!options.utf16le) {
        if (const std::optional<std::size_t> unpaired = firstUnpairedSurrogate(text)) {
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
