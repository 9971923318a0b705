// SPDX-License-Identifier: MIT
// The key expansion on the paths' own instructions (AES instructions or byte shuffles): the schedules the
// table-driven AES::gkey builds, word for word, with no memory access and no branch that depends on a key
// byte, so that setting a key takes the same time for every key. Internal to the engine.
#pragma once

#include "cipher/aes.h"

namespace zentrax::rijndael256 {

// Expands the nk words of key for a block of nb words, nb and nk from 4 to 8, into enc, the forward
// schedule, and dec, the equivalent inverse cipher's, N = nb * (max(nb, nk) + 7) words each: the words
// AES::gkey's table-driven expansion writes to EncKeySchedule and DecKeySchedule. roundConstants is
// AES::RoundConstants as gentables fills it (the first N / nk entries are read). Writes words 0 to N - 1
// of enc and dec and nothing else; reads enc back, so enc must not overlap key or dec. Leaves no word
// of the key or the schedules in the vector registers.
using KeyExpansionFunction = void (*)(const AES::Word* key, int nb, int nk, const AES::Word* roundConstants,
                                      AES::Word* enc, AES::Word* dec) noexcept;

// On byte shuffles alone (rijndael256_vperm.cpp), for the vector-permute path.
void expandKeyVperm(const AES::Word* key, int nb, int nk, const AES::Word* roundConstants, AES::Word* enc,
                    AES::Word* dec) noexcept;

// On 128-bit AES-NI with SSSE3 (keyexpansion_aesni.cpp); every x86-64 hardware path's row carries it,
// since the 256-bit instructions have no form of the key-expansion steps that would be faster.
void expandKeyAesNi(const AES::Word* key, int nb, int nk, const AES::Word* roundConstants, AES::Word* enc,
                    AES::Word* dec) noexcept;

// On the ARMv8 Crypto Extensions (keyexpansion_armce.cpp), for the armce path's row.
void expandKeyArmCe(const AES::Word* key, int nb, int nk, const AES::Word* roundConstants, AES::Word* enc,
                    AES::Word* dec) noexcept;

} // namespace zentrax::rijndael256
