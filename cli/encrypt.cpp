// SPDX-License-Identifier: MIT
#include "cli/encrypt.h"

#include "cipher/wipe.h"
#include "cli/environment.h"
#include "cli/secrets.h"
#include "cli/textencoding.h"
#include "codec/ciphertext.h"
#include "codec/hextext.h"
#include "codec/modaes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace zentrax::cli {

namespace {

// Decodes the text to encrypt from input into text, with CR LF line breaks when options ask for them;
// input is wiped and released on the way. The reason when input is not in its encoding.
std::optional<std::string> decodeText(const TextOptions& options, SecretBytes& input, SecretText& text)
{
    if (options.utf16le) {
        const SecretBytes bytes(std::move(input)); // wiped and given back once the text is out of it
        text = SecretText(fromUtf16le(bytesOf(bytes)));
    } else {
        std::string bytes = input.release();
        const ScopedWipe wipeBytes(bytes); // should the decoder throw before it has wiped them itself
        DecodedText decoded = decodeUtf8Releasing(bytes);
        if (decoded.badByte) {
            return "standard input is not valid UTF-8 at byte " + std::to_string(*decoded.badByte) +
                   "; use --utf16le for raw UTF-16LE";
        }
        text = SecretText(std::move(decoded.text));
    }
    if (options.crlf) {
        if (std::optional<std::u16string> withBreaks = withCrLf(unitsOf(text))) {
            text = SecretText(std::move(*withBreaks));
        }
    }
    return std::nullopt;
}

// The bytes of the UTF-16LE image of utf8, by its bytes alone: two for each byte that starts a sequence
// (is not 10xxxxxx), two more for each that starts a four-byte one (11110xxx and above). Eight bytes at a
// time, counting the bytes of each kind by their top bits.
std::size_t utf16leBytesOf(std::string_view utf8) noexcept
{
    constexpr std::uint64_t TopBits = 0x8080808080808080U;
    std::size_t starts = 0;
    std::size_t fourByteStarts = 0;
    std::size_t at = 0;
    for (std::uint64_t eight = 0; utf8.size() - at >= 8; at += 8) {
        std::memcpy(&eight, utf8.data() + at, 8);
        // Bit 7 of each byte of eight << k is bit 7 - k of that byte.
        starts += 8 - static_cast<std::size_t>(std::popcount(eight & ~(eight << 1) & TopBits));
        fourByteStarts +=
            static_cast<std::size_t>(std::popcount(eight & eight << 1 & eight << 2 & eight << 3 & TopBits));
    }
    for (; at < utf8.size(); ++at) {
        const auto b = static_cast<unsigned char>(utf8[at]);
        starts += (b & 0xC0) != 0x80 ? 1 : 0;
        fourByteStarts += b >= 0xF0 ? 1 : 0;
    }
    return 2 * (starts + fourByteStarts);
}

// The digits encrypt writes, passed on to output in lines of columns digits (0: one line), as base64 -w
// wraps: a line feed comes before the first digit of each further line, so a last line that is full
// gets no empty line after it. The caller ends the last line.
class WrappedDigits
{
public:
    WrappedDigits(Output& output, std::size_t columns) noexcept : m_output(output), m_columns(columns) {}

    [[nodiscard]] bool write(std::string_view digits)
    {
        if (m_columns == 0) {
            return m_output.write(digits);
        }
        m_lines.clear(); // keeps its capacity for the next piece
        m_lines.reserve(digits.size() + digits.size() / m_columns + 1);
        for (std::size_t at = 0; at < digits.size();) {
            if (m_column == m_columns) {
                m_lines += '\n';
                m_column = 0;
            }
            const std::size_t count = std::min(m_columns - m_column, digits.size() - at);
            m_lines.append(digits.data() + at, count);
            at += count;
            m_column += count;
        }
        return m_output.write(m_lines);
    }

private:
    Output& m_output;
    std::size_t m_columns;
    std::size_t m_column = 0; // digits on the current line
    std::string m_lines;
};

} // namespace

void Encrypt::expect(std::size_t inputBytes)
{
    // take accepts bytes up to the longest image: with --utf16le one image byte a byte, in UTF-8 as few
    // as two for three bytes; and the block that passes it.
    const std::size_t most =
        (m_options.utf16le ? ciphertext::MaxMessageBytes : ciphertext::MaxMessageBytes / 2 * 3) + InputBlock;
    if (m_input.empty()) {
        m_input.reserve(std::min(inputBytes, most));
    }
}

bool Encrypt::take(std::string_view block)
{
    m_input.append(block);
    if (m_options.utf16le) {
        m_imageBytes += block.size();
    } else {
        m_imageBytes += utf16leBytesOf(block);
    }
    return m_imageBytes <= ciphertext::MaxMessageBytes;
}

std::string Encrypt::refusal() const
{
    return "the text is too long to encrypt: its UTF-16LE form passes " + std::to_string(ciphertext::MaxMessageBytes) +
           " bytes, the most the ciphertext format holds; split it into smaller texts";
}

RunResult Encrypt::run(std::u16string_view password, Output& output)
{
    const std::string_view input = bytesOf(m_input);
    if (input.empty()) {
        return refuse("standard input is empty, so there is no text to encrypt; pipe or redirect the text in");
    }
    if (m_options.utf16le && input.size() % 2 != 0) {
        return refuse("standard input has an odd number of bytes (" + std::to_string(input.size()) +
                      "), so it is not UTF-16LE; leave out --utf16le for UTF-8 text");
    }
    SecretText text;
    std::optional<hextext::ImageView> textImage; // wipes a copy it makes
    // The raw UTF-16LE input is the byte image itself.
    std::span<const Byte> image(reinterpret_cast<const Byte*>(input.data()), input.size());
    if (!m_options.utf16le || m_options.crlf) {
        if (const std::optional<std::string> refusal = decodeText(m_options, m_input, text)) {
            return refuse(*refusal);
        }
        image = textImage.emplace(unitsOf(text)).bytes();
    }

    WrappedDigits lines(output, m_options.wrap);
    const modAES::Written written =
        modAES::EncryptImageToHex(image, password, [&lines](std::string_view digits) { return lines.write(digits); });
    if (written == modAES::Written::NotEncrypted) {
        return refuse("the text is too long to encrypt; split it into smaller texts");
    }
    if (written == modAES::Written::Stopped || !output.write("\n")) {
        return output.failure();
    }
    return output.finish();
}

} // namespace zentrax::cli
