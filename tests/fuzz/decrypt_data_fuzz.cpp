// SPDX-License-Identifier: MIT
// DecryptData on any bytes and any password bytes, set or unset. It never fails other than with an
// unset result; a result is only possible for a positive multiple of 32 bytes and holds 1 to length - 4
// bytes; the arguments are left as they were; an object that has served earlier calls decrypts like a
// new one; encrypting the result again rebuilds every ciphertext block that holds no zero fill; and
// every engine path gives the same result.
//
// Input: a mode byte (bit 0: the ciphertext is unset, bit 1: the password is unset), the password's
// length in bytes, the password, then the ciphertext.
#include "cipher/aes.h"
#include "tests/fuzz/fuzzcheck.h"
#include "tests/fuzz/fuzzinput.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zentrax;
    fuzz::FuzzInput input(data, size);
    const std::uint8_t mode = input.takeByte();
    const std::size_t passwordLength = input.takeByte();
    ByteArray password = input.takeBytes(passwordLength);
    ByteArray ciphertext = input.takeBytes();
    if ((mode & 1) != 0) {
        ciphertext = ByteArray();
    }
    if ((mode & 2) != 0) {
        password = ByteArray();
    }
    const ByteArray ciphertextBefore = ciphertext;
    const ByteArray passwordBefore = password;

    // One object for the whole run: whatever earlier inputs left in it must not change this result.
    static AES reused;
    const ByteArray message = fuzz::onEveryPath([&] { return reused.DecryptData(ciphertext, password); });
    AES fresh;
    ZENTRAX_FUZZ_CHECK(fresh.DecryptData(ciphertext, password) == message);
    ZENTRAX_FUZZ_CHECK(ciphertext == ciphertextBefore && password == passwordBefore);

    const std::size_t total = ciphertext.size();
    const bool blockLength = ciphertext.hasBounds() && total > 0 && total % 32 == 0;
    if (!blockLength || !password.hasBounds()) {
        ZENTRAX_FUZZ_CHECK(!message.hasBounds());
    }
    if (message.hasBounds()) {
        ZENTRAX_FUZZ_CHECK(message.size() >= 1 && message.size() <= total - 4);
        const ByteArray again = fresh.EncryptData(message, password);
        ZENTRAX_FUZZ_CHECK(again.size() == fuzz::framedLength(message.size()));
        ZENTRAX_FUZZ_CHECK(again.size() <= total);
        // Only the last block of a framed message holds zero fill, which decryption never looked at.
        const std::size_t unpadded = again.size() - 32;
        ZENTRAX_FUZZ_CHECK(std::equal(again.data(), again.data() + unpadded, ciphertext.data()));
    }
    return 0;
}
