// SPDX-License-Identifier: MIT
#include "web/webcodec.h"

#include "cipher/wipe.h"
#include "codec/ciphertext.h"
#include "codec/hextext.h"
#include "codec/modaes.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using namespace zentrax;

// The one result the script reads between a press and its release: the digits of an encryption or the
// message of a decryption, never both. The module serves one press at a time (its worker runs the presses
// one after another), so one slot is enough.
struct Result
{
    std::string digits;
    std::u16string message;
};

Result& result() noexcept
{
    static Result held;
    return held;
}

ZentraxOutcome keep(ciphertext::Decrypted decrypted) noexcept
{
    zentrax_release_result();
    if (decrypted.outcome.reason == ciphertext::Reason::Message) {
        result().message = decrypted.takeText(); // nothing of the message is left in decrypted
        return ZentraxText;
    }
    return ciphertext::isInvalidPassword(decrypted.outcome.reason) ? ZentraxInvalidPassword : ZentraxNothing;
}

} // namespace

extern "C" {

void* zentrax_buffer(std::size_t size) noexcept
{
    return std::malloc(size > 0 ? size : 1);
}

void zentrax_release_buffer(void* buffer, std::size_t size) noexcept
{
    if (buffer != nullptr) {
        secureWipe(buffer, size);
        std::free(buffer);
    }
}

ZentraxOutcome zentrax_encrypt(const char16_t* text, std::size_t textUnits, const char16_t* password,
                               std::size_t passwordUnits) noexcept
{
    zentrax_release_result();
    std::string& digits = result().digits;
    try {
        // The digits are written straight into the result, sized for all of them at once.
        const hextext::ImageView image({text, textUnits});
        if (const std::size_t length = modAES::HexLength(image.bytes().size()); length > 0 && passwordUnits > 0) {
            digits.resize(length);
            modAES::EncryptImageToHex(image.bytes(), {password, passwordUnits}, digits);
            return ZentraxText;
        }
    } catch (...) { // memory ran out
    }
    zentrax_release_result();
    return ZentraxNothing;
}

ZentraxOutcome zentrax_decrypt(const char* text, std::size_t textBytes, const char16_t* password,
                               std::size_t passwordUnits) noexcept
{
    return keep(
        ciphertext::decrypt(std::string_view(text, textBytes), {password, passwordUnits}, ciphertext::Spaces::Around));
}

const void* zentrax_result() noexcept
{
    return result().digits.empty() ? static_cast<const void*>(result().message.data()) : result().digits.data();
}

std::size_t zentrax_result_size() noexcept
{
    return result().digits.size() + result().message.size() * sizeof(char16_t);
}

bool zentrax_result_is_well_formed() noexcept
{
    const std::u16string& units = result().message;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            ++i; // a pair
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

void zentrax_release_result() noexcept
{
    // Cleared and shrunk, not only wiped: the next result must not find this one's memory as its own.
    wipeText(result().message);
    result().message.clear();
    result().message.shrink_to_fit();
    wipeText(result().digits);
    result().digits.clear();
    result().digits.shrink_to_fit();
}
}
