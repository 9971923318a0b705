// SPDX-License-Identifier: MIT
// The key schedule of the AES object: the round keys of both directions, and the key preparation of
// every message.
#include "cipher/aes.h"

#include "cipher/rijndael256.h"
#include "cipher/runtimeerror.h"
#include "cipher/wipe.h"
#include "cipher/wordlayout.h"

#include <algorithm>

namespace zentrax {

using wordlayout::sourceColumn;

void AES::gkey(std::int32_t nb, std::int32_t nk, const ByteArray& KEY)
{
    gkey(engine::activePath(), nb, nk, KEY);
}

void AES::gkey(engine::Path path, std::int32_t nb, std::int32_t nk, const ByteArray& KEY)
{
    // The member tables hold at most 8 columns, 8 key words and 15 round keys of 8 words.
    if (nb < 4 || nb > 8 || nk < 4 || nk > 8) {
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange);
    }
    Nb = nb;
    Nk = nk;
    Nr = (nb < nk ? nk : nb) + 6;

    for (std::size_t j = 0; j < static_cast<std::size_t>(Nb); ++j) {
        for (std::size_t r = 1; r <= 3; ++r) {
            EncShiftIndex[3 * j + r - 1] = static_cast<Byte>(sourceColumn(true, static_cast<std::size_t>(Nb), j, r));
            DecShiftIndex[3 * j + r - 1] = static_cast<Byte>(sourceColumn(false, static_cast<std::size_t>(Nb), j, r));
        }
    }

    // Gather every key word before touching the schedule, so a short key leaves it as it was.
    std::array<Word, 8> keyWords{};
    ScopedWipe wipeKeyWords(keyWords);
    for (std::int32_t i = 0; i < Nk; ++i) {
        keyWords[static_cast<std::size_t>(i)] = PackBytesAt(KEY.bytes(), 4 * i);
    }
    // A path with AES instructions expands on them, with no table lookup at a key byte; the expansion
    // below is the reference its words are held to.
    if (const rijndael256::KeyExpansionFunction expand = rijndael256::variantOf(path).expandKey) {
        return expand(keyWords.data(), Nb, Nk, RoundConstants.data(), EncKeySchedule.data(), DecKeySchedule.data());
    }

    auto& w = EncKeySchedule;
    const auto n = static_cast<std::size_t>((Nr + 1) * Nb); // at most 8 * 15 = 120 words
    const auto nk8 = static_cast<std::size_t>(Nk);
    std::copy_n(keyWords.begin(), nk8, w.begin());

    // Each group of Nk words starts with the rotated, substituted word and its round constant; long
    // keys substitute word 4 of the group too. The schedule's end is tested before the group's.
    std::size_t k = 0;
    for (std::size_t j = nk8; j < n; j += nk8, ++k) {
        w[j] = w[j - nk8] ^ SubWord(RotateWordLeft(w[j - 1], 24)) ^ RoundConstants[k];
        for (std::size_t i = 1; j + i < n && i < nk8; ++i) {
            if (nk8 > 6 && i == 4) {
                w[j + 4] = w[j + 4 - nk8] ^ SubWord(w[j + 3]);
            } else {
                w[j + i] = w[j + i - 1] ^ w[j + i - nk8];
            }
        }
    }

    // The equivalent inverse cipher: round keys in reverse order, the middle ones through InvMixColumns.
    auto& d = DecKeySchedule;
    const auto nb8 = static_cast<std::size_t>(Nb);
    for (std::size_t i = 0; i < nb8; ++i) {
        d[n - nb8 + i] = w[i];
    }
    for (std::size_t i = nb8; i < n - nb8; i += nb8) {
        for (std::size_t j = 0; j < nb8; ++j) {
            d[n - nb8 - i + j] = InvMixColumnWord(w[i + j]);
        }
    }
    for (std::size_t i = n - nb8; i < n; ++i) {
        d[i - n + nb8] = w[i];
    }
}

// The key is the first 32 password bytes, zero-filled when the password is shorter.
void AES::prepareKey(std::span<const Byte> bytPassword)
{
    prepareKey(engine::activePath(), bytPassword);
}

void AES::prepareKey(engine::Path path, std::span<const Byte> bytPassword)
{
    ByteArray keyBytes = ByteArray::zeroed(32);
    std::copy_n(bytPassword.data(), std::min<std::size_t>(bytPassword.size(), 32), keyBytes.data());
    gentables();
    gkey(path, 8, 8, keyBytes);
}

} // namespace zentrax
