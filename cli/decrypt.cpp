// SPDX-License-Identifier: MIT
#include "cli/decrypt.h"

#include "cipher/wipe.h"
#include "cli/secrets.h"
#include "cli/textencoding.h"
#include "codec/hextext.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zentrax::cli {

namespace {

// Where decrypt takes white space among the digits.
ciphertext::Spaces spacesOf(const TextOptions& options) noexcept
{
    return options.ignoreSpace ? ciphertext::Spaces::Anywhere : ciphertext::Spaces::Around;
}

// The most code units of the text written in one piece: a mebibyte of UTF-16LE.
constexpr std::size_t TextPieceUnits = std::size_t{1} << 19;

// The decrypted text's code units as they come, in pieces that may end anywhere, with --crlf each CR LF
// turned into LF, gathered into pieces of at most TextPieceUnits: either only looked at, for the first
// unpaired surrogate, or written to output as UTF-16LE or UTF-8, each piece wiped once used. A piece is
// used without a high surrogate at its end, which waits for its partner in the next.
class TextOut
{
public:
    // output null: look only. looks: look for an unpaired surrogate while writing UTF-8 as well, and stop
    // at it with nothing of its piece written.
    TextOut(const TextOptions& options, Output* output, bool looks = false)
        : m_options(options), m_output(output), m_looks(output == nullptr || (looks && !options.utf16le))
    {
        m_units.reserve(TextPieceUnits + 1);
    }
    ~TextOut() { secureWipe(m_units.data(), m_units.capacity() * sizeof(char16_t)); }
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;

    // Takes the next units; false once output failed.
    [[nodiscard]] bool add(std::u16string_view units)
    {
        while (!m_options.crlf && !units.empty()) {
            const std::size_t count = std::min(units.size(), TextPieceUnits - m_units.size());
            m_units.append(units.substr(0, count));
            units.remove_prefix(count);
            if (m_units.size() >= TextPieceUnits && !use(false)) {
                return false;
            }
        }
        for (const char16_t unit : units) {
            m_lineFeeds.put(unit, m_units); // within the room reserved: at most one unit past a piece
            if (m_units.size() >= TextPieceUnits && !use(false)) {
                return false;
            }
        }
        return true;
    }

    // After the last units: false when output failed.
    [[nodiscard]] bool finish()
    {
        m_lineFeeds.finish(m_units);
        return use(true);
    }

    // The first code unit, counted after the line breaks, that is a surrogate without its partner.
    [[nodiscard]] std::optional<std::size_t> unpaired() const noexcept { return m_unpaired; }

private:
    [[nodiscard]] bool use(bool last)
    {
        std::size_t size = m_units.size();
        if (!last && size > 0 && isHighSurrogate(m_units[size - 1])) {
            --size;
        }
        const std::u16string_view units = std::u16string_view(m_units).substr(0, size);
        if (m_looks && !m_unpaired) {
            if (const std::optional<std::size_t> at = firstUnpairedSurrogate(units)) {
                m_unpaired = m_used + *at;
            }
        }
        const bool written = m_output == nullptr || write(units);
        m_used += size;
        const std::optional<char16_t> waiting =
            size < m_units.size() ? std::optional<char16_t>(m_units.back()) : std::nullopt;
        wipeText(m_units);
        m_units.clear(); // keeps its buffer, so none is given back unwiped
        if (waiting) {
            m_units += *waiting;
        }
        return written;
    }

    // Writes units to output; false when that failed, and when the text holds what UTF-8 cannot carry,
    // of which nothing more is written.
    [[nodiscard]] bool write(std::u16string_view units)
    {
        if (m_unpaired) {
            return false;
        }
        if (m_options.utf16le) {
            const hextext::ImageView image(units); // wipes a copy it makes
            return m_output->write({reinterpret_cast<const char*>(image.bytes().data()), image.bytes().size()});
        }
        std::optional<std::string> encoded = encodeUtf8(units);
        if (!encoded) {
            return false; // never: the text was looked at for what UTF-8 cannot carry before it is written
        }
        const SecretBytes bytes(std::move(*encoded)); // wipes what the move of a short piece leaves behind
        return m_output->write(bytesOf(bytes));
    }

    const TextOptions& m_options;
    Output* m_output;
    bool m_looks;
    std::u16string m_units;
    std::size_t m_used = 0; // units used before the first of m_units
    CrLfToLf m_lineFeeds;   // with --crlf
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

RunResult unpairedRefusal(std::size_t unit)
{
    return refuse("the decrypted text holds an unpaired surrogate (code unit " + std::to_string(unit) +
                  "), which UTF-8 cannot carry; use --utf16le for its raw UTF-16LE bytes");
}

} // namespace

// The text decrypted and written as the input is read.
struct Decrypt::Stream
{
    Stream(const TextOptions& options, std::u16string_view password, Output& output)
        : text(options, &output, true),
          decryption(password, ciphertext::MaxDigits / 2, [this](std::u16string_view units) {
              stopped = !text.add(units);
              return !stopped;
          })
    {
    }

    TextOut text;
    ciphertext::Decryption decryption;
    bool stopped = false; // the output failed, or the text holds what UTF-8 cannot carry
};

Decrypt::Decrypt(const TextOptions& options) noexcept : m_options(options), m_input(spacesOf(options)) {}

Decrypt::~Decrypt() = default;

void Decrypt::begin(std::u16string_view password, Output& output)
{
    if (output.unseenUntilFinish()) {
        m_stream = std::make_unique<Stream>(m_options, password, output);
        m_input.streamTo(m_stream->decryption);
    }
}

bool Decrypt::take(std::string_view block)
{
    return m_input.add(block);
}

std::string Decrypt::refusal() const
{
    return m_input.refusal();
}

RunResult Decrypt::run(std::u16string_view password, Output& output)
{
    if (std::optional<RunResult> refused = m_input.finish()) {
        return std::move(*refused);
    }
    if (m_stream) {
        // The checks in the same order as for a held text: nothing written is seen unless all pass.
        if (m_stream->decryption.finish(m_input.digits() / 2) != ciphertext::Reason::Message) {
            return invalidPassword();
        }
        const bool written = !m_stream->stopped && m_stream->text.finish();
        if (const std::optional<std::size_t> unpaired = m_stream->text.unpaired()) {
            return unpairedRefusal(*unpaired);
        }
        return written ? output.finish() : output.failure();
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
            return unpairedRefusal(*unpaired);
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
