#include "modaes.h"

#include "aes.h"
#include "hextext.h"

#include <utility>

namespace zentrax::modAES {

std::u16string EncryptToHex(std::u16string_view text, std::u16string_view password) noexcept
{
    if (text.empty() || password.empty()) {
        return {};
    }
    try {
        AES aes;
        ByteArray ciphertext;
        {
            // The plaintext image is wiped and released before the digits are built.
            const ByteArray message = hextext::byteImage(text);
            const ByteArray passwordBytes = hextext::byteImage(password);
            ciphertext = aes.EncryptData(message, passwordBytes);
        }
        if (!ciphertext.hasBounds()) {
            return {};
        }
        return hextext::toHex(ciphertext);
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
    try {
        AES aes;
        const ByteArray passwordBytes = hextext::byteImage(password);
        ByteArray message;
        {
            const ByteArray ciphertext = hextext::fromHex(text);
            if (!ciphertext.hasBounds()) {
                return {}; // not pairs of hexadecimal digits: nothing to say to the user
            }
            message = aes.DecryptData(ciphertext, passwordBytes);
        }
        // A message of an odd number of bytes (not made by this program, or a wrong password whose
        // length prefix passed) loses its last byte here; a one-byte message gives the empty text.
        plaintext = hextext::fromByteImage(message);
    } catch (...) {
        return {};
    }
    if (plaintext.empty()) {
        box.information(InvalidPasswordPrompt, InvalidPasswordTitle);
    }
    return plaintext;
}

} // namespace zentrax::modAES
