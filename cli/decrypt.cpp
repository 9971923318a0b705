// SPDX-License-Identifier: MIT
#include "cli/decrypt.h"

#include "cipher/wipe.h"
#include "codec/hextext.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zentrax::cli {

namespace {

using namespace Qt::Literals::StringLiterals;

// Where decrypt takes white space among the digits.
ciphertext::Spaces spacesOf(const TextOptions& options) noexcept
{
    return options.ignoreSpace ? ciphertext::Spaces::Anywhere : ciphertext::Spaces::Around;
}

// The most bytes of text written in one piece: a mebibyte.
constexpr std::size_t TextPieceBytes = std::size_t{1} << 20;

// The decrypted text's code units as they come, in pieces that may end anywhere, with --crlf each CR LF
// turned into LF: either only looked at, for the first unpaired surrogate, or written to output as
// UTF-16LE or UTF-8 in pieces of at most TextPieceBytes, each wiped once written.
class TextOut
{
public:
    // output null: look only.
    TextOut(const TextOptions& options, Output* output) : m_options(options), m_output(output)
    {
        if (m_output != nullptr) {
            m_piece.reserve(TextPieceBytes + 8);
        }
    }
    ~TextOut() { wipeText(m_piece); }
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;

    // Takes the next units; false once output failed.
    [[nodiscard]] bool add(std::u16string_view units)
    {
        for (const char16_t unit : units) {
            if (m_carriageReturn) {
                m_carriageReturn = false;
                if (unit != u'\n') {
                    put(u'\r');
                }
            }
            if (m_options.crlf && unit == u'\r') {
                m_carriageReturn = true;
            } else {
                put(unit);
            }
        }
        return m_piece.size() < TextPieceBytes || flush();
    }

    // After the last units: false when output failed.
    [[nodiscard]] bool finish()
    {
        if (m_carriageReturn) {
            m_carriageReturn = false;
            put(u'\r');
        }
        if (m_highSurrogate) {
            m_unpaired = m_unpaired.value_or(m_position - 1);
        }
        return flush();
    }

    // The first code unit, counted after the line breaks, that is a surrogate without its partner.
    [[nodiscard]] std::optional<std::size_t> unpaired() const noexcept { return m_unpaired; }

private:
    void put(char16_t unit)
    {
        ++m_position;
        if (m_options.utf16le) {
            if (m_output != nullptr) {
                m_piece += static_cast<char>(unit & 0xFF);
                m_piece += static_cast<char>(unit >> 8);
            }
            return;
        }
        if (m_highSurrogate) {
            const char16_t high = *m_highSurrogate;
            m_highSurrogate.reset();
            if (QChar::isLowSurrogate(unit)) {
                putUtf8(QChar::surrogateToUcs4(high, unit));
                return;
            }
            m_unpaired = m_unpaired.value_or(m_position - 2);
        }
        if (QChar::isHighSurrogate(unit)) {
            m_highSurrogate = unit;
        } else if (QChar::isLowSurrogate(unit)) {
            m_unpaired = m_unpaired.value_or(m_position - 1);
        } else {
            putUtf8(unit);
        }
    }

    void putUtf8(char32_t c)
    {
        if (m_output == nullptr) {
            return;
        }
        if (c < 0x80) {
            m_piece += static_cast<char>(c);
        } else if (c < 0x800) {
            m_piece += static_cast<char>(0xC0 | c >> 6);
            m_piece += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            m_piece += static_cast<char>(0xE0 | c >> 12);
            m_piece += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            m_piece += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            m_piece += static_cast<char>(0xF0 | c >> 18);
            m_piece += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            m_piece += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            m_piece += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    [[nodiscard]] bool flush()
    {
        if (m_output == nullptr || m_piece.empty()) {
            return true;
        }
        const bool written = m_output->write(QByteArrayView(m_piece.data(), static_cast<qsizetype>(m_piece.size())));
        wipeText(m_piece);
        m_piece.clear(); // keeps its capacity, so no piece is given back unwiped
        return written;
    }

    const TextOptions& m_options;
    Output* m_output;
    std::string m_piece;
    std::size_t m_position = 0; // units put
    bool m_carriageReturn = false;
    std::optional<char16_t> m_highSurrogate;
    std::optional<std::size_t> m_unpaired;
};

// Decrypts the held ciphertext under password, handing the message's units to text. Before the first
// unit is handed over, whether the password fits is known: the result is then Message, else
// InvalidPassword with nothing handed. Stops when text fails.
ciphertext::Reason decryptHeld(const HeldCiphertext& held, std::u16string_view password, TextOut& text, bool& failed)
{
    std::array<char16_t, 16> first{}; // the units of the first block, which comes before the verdict
    const ScopedWipe wipeFirst(first);
    std::size_t firstCount = 0;
    bool decided = false;
    ciphertext::Decryption decryption(password, held.size(), [&](std::u16string_view units) {
        if (!decided) {
            std::copy(units.begin(), units.end(), first.begin() + static_cast<std::ptrdiff_t>(firstCount));
            firstCount += units.size();
            return true;
        }
        failed = !text.add(units);
        return !failed;
    });
    std::array<Byte, hextext::Piece> piece{};
    const ScopedWipe wipePiece(piece); // decrypted in place
    ciphertext::Reason reason = ciphertext::Reason::InvalidPassword;
    held.forEach([&](std::span<const Byte> bytes) {
        for (std::size_t at = 0; at < bytes.size() && !failed;) {
            std::size_t size = std::min(piece.size(), bytes.size() - at);
            if (!decided) {
                size = 32;
            }
            std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), size, piece.begin());
            decryption.take(std::span(piece).first(size));
            at += size;
            if (!decided) {
                decided = true;
                reason = decryption.finish(held.size());
                if (reason != ciphertext::Reason::Message) {
                    return;
                }
                failed = !text.add({first.data(), firstCount});
            }
        }
    });
    return reason;
}

} // namespace

Decrypt::Decrypt(const TextOptions& options) noexcept : m_options(options), m_input(spacesOf(options)) {}

bool Decrypt::take(QByteArrayView block)
{
    return m_input.add(block);
}

QString Decrypt::refusal() const
{
    return m_input.refusal();
}

RunResult Decrypt::run(std::u16string_view password, Output& output)
{
    if (std::optional<RunResult> refused = m_input.finish()) {
        return std::move(*refused);
    }
    const HeldCiphertext& held = m_input.ciphertext();
    bool failed = false;
    if (!m_options.utf16le) {
        TextOut look(m_options, nullptr);
        if (decryptHeld(held, password, look, failed) != ciphertext::Reason::Message) {
            return invalidPassword();
        }
        (void)look.finish();
        if (const std::optional<std::size_t> unpaired = look.unpaired()) {
            return refuse(u"the decrypted text holds an unpaired surrogate (code unit %1), which UTF-8 cannot carry; "
                          u"use --utf16le for its raw UTF-16LE bytes"_s.arg(*unpaired));
        }
    }
    TextOut text(m_options, &output);
    if (decryptHeld(held, password, text, failed) != ciphertext::Reason::Message) {
        return invalidPassword();
    }
    if (failed || !text.finish()) {
        return output.failure();
    }
    return output.finish();
}

} // namespace zentrax::cli
