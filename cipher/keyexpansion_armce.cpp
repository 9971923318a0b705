// SPDX-License-Identifier: MIT
// The key expansion on the ARMv8 Crypto Extensions. Every word lives in all four lanes of a vector
// register; the substitutions run on the AES unit, never through a table, so no memory address and no
// branch depends on a key byte (the branches below depend on nb, nk and the word's position alone).
#include "cipher/keyexpansion.h"
#include "cipher/rijndael256.h"

#include <arm_neon.h>

#include <cstddef>

namespace zentrax::rijndael256 {
namespace {

#define ZENTRAX_KEYS_TARGET __attribute__((target("+crypto")))

// The word at p in every lane.
ZENTRAX_KEYS_TARGET inline uint32x4_t loadWord(const AES::Word* p)
{
    return vld1q_dup_u32(p);
}

// Lane 0 of w to p, straight from the vector register: the compiler may otherwise take a lane store through a
// general register, where a key word has no business.
ZENTRAX_KEYS_TARGET inline void storeWord(AES::Word* p, uint32x4_t w)
{
    __asm__("str %s1, %0" : "=m"(*p) : "w"(w));
}

// The S-box on each byte of w. With the same word in every column, AESE's row shift moves no byte, and
// with a zero key the instruction is the substitution alone.
ZENTRAX_KEYS_TARGET inline uint32x4_t substituted(uint32x4_t w)
{
    return vreinterpretq_u32_u8(vaeseq_u8(vreinterpretq_u8_u32(w), vdupq_n_u8(0)));
}

[[gnu::noinline]] ZENTRAX_KEYS_TARGET void expand(const AES::Word* key, int nb, int nk, const AES::Word* roundConstants,
                                                  AES::Word* enc, AES::Word* dec) noexcept
{
    const auto columns = static_cast<std::size_t>(nb);
    const auto keyWords = static_cast<std::size_t>(nk);
    const auto rounds = static_cast<std::size_t>(nb > nk ? nb : nk) + 6;
    const std::size_t n = columns * (rounds + 1);
    // The byte lookup that rotates each word by one byte (byte 1 to byte 0), the rotation the first word
    // of each group takes.
    static constexpr std::array<Byte, 16> Rotation = {1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12};
    const uint8x16_t rotation = vld1q_u8(Rotation.data());

    uint32x4_t last = vdupq_n_u32(0);
    for (std::size_t i = 0; i < keyWords; ++i) {
        last = loadWord(key + i);
        storeWord(enc + i, last);
    }
    // Word j from word j - 1 and word j - nk: the first of each group of nk through the rotation, the
    // substitution and its round constant, word 4 of a group of more than six through the substitution
    // alone, every other one as it is.
    std::size_t inGroup = 0;
    for (std::size_t j = keyWords, group = 0; j < n; ++j) {
        if (inGroup == 0) {
            const uint32x4_t rotated = vreinterpretq_u32_u8(vqtbl1q_u8(vreinterpretq_u8_u32(last), rotation));
            last = veorq_u32(substituted(rotated), loadWord(roundConstants + group));
            ++group;
        } else if (keyWords > 6 && inGroup == 4) {
            last = substituted(last);
        }
        last = veorq_u32(last, loadWord(enc + j - keyWords));
        storeWord(enc + j, last);
        inGroup = inGroup + 1 == keyWords ? 0 : inGroup + 1;
    }

    // Round key r of the inverse cipher is forward round key Nr - r, the middle ones through InvMixColumns,
    // which AESIMC applies to four columns at once. A round key's nb words (4 to 8) go as the four from
    // word 0 and the four up to word nb - 1; for nb below 8 the two overlap and the words in both are
    // written twice, the same each time.
    for (std::size_t r = 0; r <= rounds; ++r) {
        const AES::Word* from = enc + columns * (rounds - r);
        AES::Word* to = dec + columns * r;
        for (const std::size_t at : {std::size_t{0}, columns - 4}) {
            const uint8x16_t four = vreinterpretq_u8_u32(vld1q_u32(from + at));
            vst1q_u32(to + at, vreinterpretq_u32_u8(r == 0 || r == rounds ? four : vaesimcq_u8(four)));
        }
    }
}

#undef ZENTRAX_KEYS_TARGET

} // namespace

void expandKeyArmCe(const AES::Word* key, int nb, int nk, const AES::Word* roundConstants, AES::Word* enc,
                    AES::Word* dec) noexcept
{
    expandAndWipe(expand, key, nb, nk, roundConstants, enc, dec);
}

} // namespace zentrax::rijndael256
