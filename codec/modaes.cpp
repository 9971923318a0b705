// SPDX-License-Identifier: MIT
#include "modaes.h"

#include "aes.h"
#include "hextext.h"
#include "runtimeerror.h"
#include "wipe.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <string>

namespace zentrax::modAES {

namespace {

// A text of size code units to be overwritten, its pages advised large before their first touch.
std::u16string largeText(std::size_t size)
{
    std::u16string text;
    text.reserve(size);
    hextext::adviseLargePages(text.data(), 2 * size);
    text.resize(size);
    return text;
}

// Ciphertext bytes go through the engine this many at a time: a stack buffer that stays in the
// first-level cache between the text, the blocks and the digits.
constexpr std::size_t Piece = 4096;

// A text's UTF-16LE byte image without a copy where its code units already lie in memory that way.
class ImageView
{
public:
    explicit ImageView(std::u16string_view text)
    {
        if constexpr (std::endian::native == std::endian::little) {
            m_bytes = {reinterpret_cast<const Byte*>(text.data()), 2 * text.size()};
        } else {
            m_copy = hextext::byteImage(text);
            m_bytes = m_copy.bytes();
        }
    }

    [[nodiscard]] std::span<const Byte> bytes() const noexcept { return m_bytes; }

private:
    ByteArray m_copy;
    std::span<const Byte> m_bytes;
};

enum class Outcome
{
    Text,      // text holds the message
    NotDigits, // a character is not a hexadecimal digit, or there is an odd number of them
    NoMessage, // the digits made bytes from which no message came: the invalid-password box
};

// Whether every pair of digits reads, for outcomes decided before all of them were read.
bool allDigits(std::u16string_view digits)
{
    std::array<Byte, Piece> scratch{};
    const ScopedWipe wipeScratch(scratch);
    for (std::size_t at = 0; at < digits.size(); at += 2 * Piece) {
        const std::u16string_view piece = digits.substr(at, 2 * Piece);
        if (hextext::readDigits(piece, scratch.data()) != piece.size() / 2) {
            return false;
        }
    }
    return true;
}

// Implementation notes. The text is the only large buffer: the digits are read a piece at a time into
// a stack buffer, decrypted there, and the message bytes copied to their place in the text. The first
// block's length prefix sizes the text before the rest is read. The outcome is the one reading every
// pair first and then decrypting would give: any character that is not a digit makes NotDigits
// wherever it lies, even when the length or the prefix already means NoMessage.
Outcome decryptDigits(std::u16string_view digits, std::u16string_view password, std::u16string& text)
{
    if (digits.size() % 2 != 0) {
        return Outcome::NotDigits;
    }
    const std::size_t total = digits.size() / 2;
    if (total % 32 != 0 || total > static_cast<std::size_t>(INT32_MAX)) {
        return allDigits(digits) ? Outcome::NoMessage : Outcome::NotDigits;
    }
    AES aes;
    aes.prepareKey(hextext::byteImage(password).bytes());

    std::array<Byte, Piece> piece{};
    const ScopedWipe wipePiece(piece);
    if (hextext::readDigits(digits.substr(0, 64), piece.data()) != 32) {
        return Outcome::NotDigits;
    }
    aes.DecryptBlocks(std::span(piece).first(32));
    const std::size_t units = AES::declaredLength(piece, total) / 2; // an odd last byte is dropped
    if (units == 0) {
        return allDigits(digits.substr(64)) ? Outcome::NoMessage : Outcome::NotDigits;
    }

    text = largeText(units);
    // Byte k of the framed message is byte k - 4 of the text's image.
    const std::size_t imageEnd = AES::MessageOffset + 2 * units;
    std::size_t done = 32;
    std::size_t copied = std::min(imageEnd, done);
    hextext::readImage(piece.data() + AES::MessageOffset, (copied - AES::MessageOffset) / 2, text.data());
    while (done < total) {
        const std::size_t size = std::min(Piece, total - done);
        if (hextext::readDigits(digits.substr(2 * done, 2 * size), piece.data()) != size) {
            return Outcome::NotDigits;
        }
        if (copied < imageEnd) { // past the image lies only zero fill, read for its digits alone
            const std::span<Byte> blocks = std::span(piece).first(size);
            aes.DecryptBlocks(blocks);
            const std::size_t count = std::min(size, imageEnd - copied);
            hextext::readImage(blocks.data(), count / 2, text.data() + (copied - AES::MessageOffset) / 2);
            copied += count;
        }
        done += size;
    }
    return Outcome::Text;
}

// Frames and encrypts image under password a piece at a time in a stack buffer and hands each piece of
// ciphertext, with its offset, to use, until use returns false. Returns false when it did. Throws what the engine throws (RuntimeError(Overflow) for an
// image too long to frame) and what use throws.
template <typename Use> bool encryptPieces(std::span<const Byte> image, std::u16string_view password, Use&& use)
{
    AES aes;
    aes.prepareKey(hextext::byteImage(password).bytes());
    const auto padded = static_cast<std::size_t>(AES::paddedLength(image.size()));
    std::array<Byte, Piece> piece{};
    const ScopedWipe wipePiece(piece);
    for (std::size_t offset = 0; offset < padded; offset += Piece) {
        const std::span<Byte> blocks = std::span(piece).first(std::min(Piece, padded - offset));
        aes.EncryptPiece(image, offset, blocks);
        if (!use(std::span<const Byte>(blocks), offset)) {
            return false;
        }
    }
    return true;
}

} // namespace

std::u16string EncryptToHex(std::u16string_view text, std::u16string_view password) noexcept
{
    if (text.empty() || password.empty()) {
        return {};
    }
    try {
        const ImageView image(text);
        const auto padded = static_cast<std::size_t>(AES::paddedLength(image.bytes().size()));
        // The digits are the only large buffer: each piece of ciphertext is framed and encrypted in a
        // stack buffer and written as digits from there.
        std::u16string digits = largeText(2 * padded);
        encryptPieces(image.bytes(), password, [&](std::span<const Byte> ciphertext, std::size_t offset) {
            hextext::writeDigits(ciphertext, digits.data() + 2 * offset);
            return true;
        });
        return digits;
    } catch (...) {
        return {};
    }
}

std::u16string DecryptFromHex(std::u16string_view text, std::u16string_view password, MessageBox& box) noexcept
{
    if (text.empty() || password.empty()) {
        return {};
    }
    std::u16string plaintext;
    Outcome outcome = Outcome::NotDigits;
    try {
        outcome = decryptDigits(text, password, plaintext);
    } catch (...) {
        outcome = Outcome::NotDigits; // memory ran out: the empty text, and nothing to say to the user
    }
    if (outcome != Outcome::Text) {
        wipeText(plaintext);
        if (outcome == Outcome::NoMessage) {
            box.information(InvalidPasswordPrompt, InvalidPasswordTitle);
        }
        return {};
    }
    return plaintext;
}

Written EncryptImageToHex(std::span<const Byte> image, std::u16string_view password,
                          const std::function<bool(std::string_view digits)>& write)
{
    if (image.empty() || password.empty()) {
        return Written::NotEncrypted;
    }
    try {
        (void)AES::paddedLength(image.size());
    } catch (const RuntimeError&) {
        return Written::NotEncrypted; // too long to frame
    }
    std::string digits(DigitPiece, '0');
    std::size_t used = 0;
    // A write that fails ends the encryption too: nothing after it could be written.
    bool written = encryptPieces(image, password, [&](std::span<const Byte> ciphertext, std::size_t) {
        if (digits.size() - used < 2 * ciphertext.size()) {
            if (!write(std::string_view(digits.data(), used))) {
                return false;
            }
            used = 0;
        }
        hextext::writeDigits(ciphertext, digits.data() + used);
        used += 2 * ciphertext.size();
        return true;
    });
    if (written && used > 0) {
        written = write(std::string_view(digits.data(), used));
    }
    return written ? Written::Done : Written::Stopped;
}

std::size_t DecryptImageInPlace(std::span<Byte> ciphertext, std::u16string_view password)
{
    // The length test comes before any key work, and the prefix test after every block.
    if (password.empty() || ciphertext.empty() || ciphertext.size() % 32 != 0 ||
        ciphertext.size() > static_cast<std::size_t>(INT32_MAX)) {
        return 0;
    }
    AES aes;
    aes.prepareKey(hextext::byteImage(password).bytes());
    aes.DecryptBlocks(ciphertext);
    return AES::declaredLength(ciphertext, ciphertext.size());
}

} // namespace zentrax::modAES
