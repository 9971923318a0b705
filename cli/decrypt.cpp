// SPDX-License-Identifier: MIT
#include "cli/decrypt.h"

#include "cli/secrets.h"
#include "cli/textencoding.h"
#include "codec/hextext.h"
#include "codec/modaes.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

namespace zentrax::cli {

namespace {

using namespace Qt::Literals::StringLiterals;

// Where decrypt takes white space among the digits.
ciphertext::Spaces spacesOf(const TextOptions& options) noexcept
{
    return options.ignoreSpace ? ciphertext::Spaces::Anywhere : ciphertext::Spaces::Around;
}

// The most UTF-16 code units of the text written in one piece: a mebibyte of UTF-16LE.
constexpr std::size_t TextPieceUnits = std::size_t{1} << 19;

// Writes text in pieces of at most TextPieceUnits, as UTF-16LE or UTF-8; a UTF-8 piece never ends
// between the two halves of a surrogate pair.
bool writeText(std::u16string_view text, bool utf16le, Output& output)
{
    for (std::size_t at = 0; at < text.size();) {
        std::size_t size = std::min(TextPieceUnits, text.size() - at);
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
            const SecretBytes bytes(encodeUtf8(units).value_or(QByteArray()));
            written = output.write(bytesOf(bytes));
        }
        if (!written) {
            return false;
        }
        at += size;
    }
    return true;
}

// The result of a decryption that gave no message: the invalid-password line, or the refusal of text
// (its bytes or its UTF-16 units) in the codec's words; nullopt when it gave one.
template <typename Unit>
std::optional<RunResult> failureOf(const ciphertext::Outcome& outcome, std::basic_string_view<Unit> text,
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

} // namespace

Decrypt::Decrypt(const TextOptions& options) noexcept : m_options(options), m_input(spacesOf(options)) {}

bool Decrypt::take(QByteArrayView block) noexcept
{
    return m_input.add(block);
}

QString Decrypt::refusal(QByteArrayView input) const
{
    return m_input.refusal(input);
}

RunResult Decrypt::run(QByteArray& input, std::u16string_view password, Output& output)
{
    const ciphertext::Spaces spaces = spacesOf(m_options);
    const CiphertextUnits decoded = ciphertextUnits(input);
    if (!decoded.refusal.isEmpty()) {
        return refuse(decoded.refusal);
    }
    ciphertext::Decrypted decrypted;
    const ScopedWipe wipePlaintext(decrypted.text);
    if (decoded.mark.encoding == FileEncoding::Utf8) {
        const std::string_view bytes(input.constData(), static_cast<std::size_t>(input.size()));
        decrypted = ciphertext::decrypt(bytes, password, spaces);
        if (std::optional<RunResult> failure = failureOf(decrypted.outcome, bytes, spaces)) {
            return std::move(*failure);
        }
    } else {
        input.clear();
        const std::u16string_view units(decoded.utf16);
        decrypted = ciphertext::decrypt(units, password, spaces);
        if (std::optional<RunResult> failure = failureOf(decrypted.outcome, units, spaces)) {
            return std::move(*failure);
        }
    }
    input.clear();
    std::u16string& text = decrypted.text;
    if (m_options.crlf) {
        crLfToLf(text);
    }
    if (!m_options.utf16le) {
        if (const std::optional<std::size_t> unpaired = firstUnpairedSurrogate(text)) {
            return refuse(u"the decrypted text holds an unpaired surrogate (code unit %1), which UTF-8 cannot carry; "
                          u"use --utf16le for its raw UTF-16LE bytes"_s.arg(*unpaired));
        }
    }
    if (!writeText(text, m_options.utf16le, output)) {
        return output.failure();
    }
    return output.finish();
}

} // namespace zentrax::cli
