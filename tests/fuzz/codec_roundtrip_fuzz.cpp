// SPDX-License-Identifier: MIT
// The codec round trip on any text and password: EncryptToHex writes whole blocks of capital digits,
// and DecryptFromHex gives back exactly the text, from the capital and the lower-case digits alike,
// without a box. An empty text or password gives the empty text; only the first 16 password
// characters count. Every engine path writes the same ciphertext text.
//
// Input: a mode byte (bit 0: the password is wide, bit 1: the text is wide; see FuzzInput), the
// password's length in code units, the password, then the text.
#include "codec/modaes.h"
#include "tests/fuzz/fuzzcheck.h"
#include "tests/fuzz/fuzzinput.h"
#include "tests/support/mock/recordingmessagebox.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool isCapitalHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

std::u16string lowerCase(std::u16string digits)
{
    for (char16_t& c : digits) {
        if (c >= u'A' && c <= u'F') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return digits;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zentrax;
    fuzz::FuzzInput input(data, size);
    // Plain references, not a structured binding: clang before 16 cannot capture a binding in a lambda.
    const fuzz::PasswordAndText taken = fuzz::takePasswordAndText(input);
    const std::u16string& password = taken.password;
    const std::u16string& text = taken.text;

    const std::u16string ciphertext = fuzz::onEveryPath([&] { return modAES::EncryptToHex(text, password); });
    if (text.empty() || password.empty()) {
        ZENTRAX_FUZZ_CHECK(ciphertext.empty());
        return 0;
    }
    ZENTRAX_FUZZ_CHECK(ciphertext.size() == 2 * fuzz::framedLength(2 * text.size()));
    ZENTRAX_FUZZ_CHECK(std::all_of(ciphertext.begin(), ciphertext.end(), isCapitalHexDigit));

    testing::RecordingMessageBox box;
    ZENTRAX_FUZZ_CHECK(modAES::DecryptFromHex(ciphertext, password, box, ciphertext::Spaces::None) == text);
    ZENTRAX_FUZZ_CHECK(modAES::DecryptFromHex(lowerCase(ciphertext), password, box, ciphertext::Spaces::None) == text);
    ZENTRAX_FUZZ_CHECK(box.shown == 0);

    if (password.size() >= 16) {
        const std::u16string longer = password + u'\xD800';
        ZENTRAX_FUZZ_CHECK(modAES::EncryptToHex(text, longer) == ciphertext);
    }
    return 0;
}
