// SPDX-License-Identifier: MIT
// The framing round trip on raw bytes: for any message of at least one byte and any password bytes,
// EncryptData gives PaddedLength bytes that DecryptData turns back into exactly the message. The key
// is the first 32 password bytes, zero-filled: a password with bounds but no byte is the all-zero
// key, while an unset password, like an unset or byte-less message, gives an unset result. Every engine
// path gives the same bytes both ways.
//
// Input: a mode byte (0: the password is unset, 1: it has bounds but no byte, otherwise it is the
// next bytes, as many as the length byte after the mode says), then the message.
#include "cipher/aes.h"
#include "tests/fuzz/fuzzcheck.h"
#include "tests/fuzz/fuzzinput.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

// The 32-byte key the framing makes of a password.
zentrax::ByteArray keyOf(const zentrax::ByteArray& password)
{
    zentrax::ByteArray key = zentrax::ByteArray::zeroed(32);
    if (password.size() > 0) {
        std::copy_n(password.data(), std::min<std::size_t>(32, password.size()), key.data());
    }
    return key;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zentrax;
    fuzz::FuzzInput input(data, size);
    const std::uint8_t mode = input.takeByte();
    ByteArray password;
    if (mode == 1) {
        password = ByteArray::zeroed(0);
    } else if (mode != 0) {
        password = input.takeBytes(input.takeByte());
    }
    const ByteArray message = input.takeBytes();

    AES aes;
    const ByteArray ciphertext = fuzz::onEveryPath([&] { return aes.EncryptData(message, password); });
    ZENTRAX_FUZZ_CHECK(!aes.EncryptData(ByteArray(), password).hasBounds());
    if (!password.hasBounds() || message.size() == 0) {
        ZENTRAX_FUZZ_CHECK(!ciphertext.hasBounds());
        return 0;
    }
    ZENTRAX_FUZZ_CHECK(ciphertext.size() == fuzz::framedLength(message.size()));
    ZENTRAX_FUZZ_CHECK(fuzz::onEveryPath([&] { return aes.DecryptData(ciphertext, password); }) == message);
    ZENTRAX_FUZZ_CHECK(!aes.DecryptData(ciphertext, ByteArray()).hasBounds());

    const ByteArray key = keyOf(password);
    ZENTRAX_FUZZ_CHECK(aes.EncryptData(message, key) == ciphertext);
    return 0;
}
