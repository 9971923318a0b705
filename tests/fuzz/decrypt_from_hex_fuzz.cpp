// SPDX-License-Identifier: MIT
// DecryptFromHex on any text and any password. It returns without a crash or a leak, and it shows the
// invalid-password box, once and with its own words, exactly when both arguments are non-empty, the
// text is all hexadecimal digit pairs and no text came out. Every engine path gives the same text and
// the same boxes.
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
#include <string_view>
#include <tuple>

namespace {

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

bool isDigitPairs(std::u16string_view text)
{
    return text.size() % 2 == 0 && std::all_of(text.begin(), text.end(), isHexDigit);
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

    const auto [result, shown, onlyInvalidPassword] = fuzz::onEveryPath([&] {
        testing::RecordingMessageBox box;
        std::u16string decrypted = modAES::DecryptFromHex(text, password, box, ciphertext::Spaces::None);
        return std::tuple(std::move(decrypted), box.shown, box.onlyInvalidPassword());
    });

    const bool readable = !text.empty() && !password.empty() && isDigitPairs(text);
    ZENTRAX_FUZZ_CHECK(shown <= 1);
    ZENTRAX_FUZZ_CHECK(onlyInvalidPassword);
    ZENTRAX_FUZZ_CHECK((shown == 1) == (readable && result.empty()));
    if (!result.empty()) {
        // A message needs whole 32-byte blocks, and its 4-byte length prefix is not part of it.
        ZENTRAX_FUZZ_CHECK(readable && text.size() % 64 == 0);
        ZENTRAX_FUZZ_CHECK(result.size() <= (text.size() / 2 - 4) / 2);
    }
    return 0;
}
