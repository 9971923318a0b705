// SPDX-License-Identifier: MIT
#include "codec/modaes.h"

#include "cipher/aes.h"
#include "cipher/runtimeerror.h"
#include "cipher/wipe.h"
#include "codec/hextext.h"
#include "codec/largepages.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace zentrax::modAES {

namespace {

using hextext::Piece;

// Frames and encrypts image under password a piece at a time in a stack buffer and hands each piece of
// ciphertext, with its offset, to use, until use returns false. Returns false when it did. Throws what
// the engine throws (RuntimeError(Overflow) for an image too long to frame) and what use throws.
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
        const hextext::ImageView image(text);
        const auto padded = static_cast<std::size_t>(AES::paddedLength(image.bytes().size()));
        // The digits are the only large buffer: each piece of ciphertext is framed and encrypted in a
        // stack buffer and written as digits from there.
        std::u16string digits = largepages::text(2 * padded);
        encryptPieces(image.bytes(), password, [&](std::span<const Byte> ciphertext, std::size_t offset) {
            hextext::writeDigits(ciphertext, digits.data() + 2 * offset);
            return true;
        });
        return digits;
    } catch (...) {
        return {};
    }
}

std::u16string DecryptFromHex(std::u16string_view text, std::u16string_view password, MessageBox& box,
                              ciphertext::Spaces spaces) noexcept
{
    ciphertext::Decrypted decrypted = ciphertext::decrypt(text, password, spaces);
    if (ciphertext::isInvalidPassword(decrypted.outcome.reason)) {
        box.information(InvalidPasswordPrompt, InvalidPasswordTitle);
    }
    return decrypted.takeText();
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

std::size_t HexLength(std::size_t imageSize) noexcept
{
    if (imageSize == 0 || imageSize > AES::MaxMessageLength) {
        return 0;
    }
    return 2 * static_cast<std::size_t>(AES::paddedLength(imageSize));
}

void EncryptImageToHex(std::span<const Byte> image, std::u16string_view password, std::span<char> out)
{
    const std::size_t length = HexLength(image.size());
    if (length == 0 || out.size() < length) {
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange);
    }
    encryptPieces(image, password, [&](std::span<const Byte> ciphertext, std::size_t offset) {
        hextext::writeDigits(ciphertext, out.data() + 2 * offset);
        return true;
    });
}

} // namespace zentrax::modAES
